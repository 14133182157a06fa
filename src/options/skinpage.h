#pragma once

#include <QGroupBox>

class FileListBox;
class QLabel;
class QPushButton;
class ClickableLabel;
class SkinActions;

// The Skin page of the options: the skin files of the skin folder, applied with a preview in the alert
// popup, or none; the folder, the download of more skins, and the active skin.
class SkinPage final : public QGroupBox {
    Q_OBJECT
public:
    SkinPage(SkinActions& actions, QWidget* parent = nullptr);

    // Points the list at the skin folder and shows its path under it.
    void showFolder(const QString& folder);
    // Shows the active skin's name, "Aucun Skin" when it is empty.
    void showCurrentSkin(const QString& name);
    QString currentSkinText() const;

private:
    void apply();
    void removeSkin();

    SkinActions& actions_;
    FileListBox* skinList_;
    ClickableLabel* skinFolderLabel_;
    QLabel* activeSkinLabel_;
};
