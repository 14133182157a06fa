#pragma once

#include "editor/chooserfolder.h"
#include "platform/filesystem.h"

#include <QDialog>

#include <optional>

struct AppContext;
class ClickablePicture;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

// The file chooser of a launch alert: volumes, folders and files, three shortcuts (the program's folder,
// the desktop, the documents), and the chosen path, which the user may also type. On "OK" it hands over
// the path and its ChooserMode ("Exe" for a program, "Music" for anything else); "Annuler" changes nothing.
class frmCherche final : public QDialog {
    Q_OBJECT
public:
    // Without a media player (xdg-open), only programs can be chosen. Nothing given: look for it.
    explicit frmCherche(AppContext& context, QWidget* parent = nullptr,
                        std::optional<bool> mediaPlayerAvailable = std::nullopt);

    static bool mediaPlayerInstalled();

    // After "OK": the path as Text1 held it, and its mode.
    QString chosenPath() const { return chosenPath_; }
    QString chosenMode() const { return chosenMode_; }

    QString folder() const { return listing_.folder; }
    // Shows a folder: the folder list, its files and its volume. On failure nothing changes and the
    // system's description comes back.
    Done showFolder(const QString& path);

    // The window's clicks, from code as from the user.
    void chooseProgramPattern(); // OptProgr
    void chooseMediaPattern();   // OptMusic
    void showProgramFolder();    // Ilvane
    void showDesktop();          // Desktop
    void showDocuments();        // Mydocs
    void confirm();              // Command1 "OK"

private:
    void buildWindow();
    void refillDrives();
    void refillFolders();
    void refillFiles();
    void driveChosen(int index);
    void folderActivated(QTreeWidgetItem* item);
    void changeFolder(const QString& path);
    void fileClicked(QListWidgetItem* item);
    void showShortcut(const std::optional<QString>& folder);
    void reportError(const QString& text);

    AppContext& context_;
    ChooserFolder::Pattern pattern_ = ChooserFolder::Pattern::Programs;
    ChooserFolder listing_;
    QString chosenPath_;
    QString chosenMode_;

    QComboBox* driveBox_ = nullptr;
    ClickablePicture* programFolderShortcut_ = nullptr;
    ClickablePicture* desktopShortcut_ = nullptr;
    ClickablePicture* documentsShortcut_ = nullptr;
    QTreeWidget* folderTree_ = nullptr;
    QListWidget* fileList_ = nullptr;
    QRadioButton* programsOption_ = nullptr;
    QRadioButton* mediaOption_ = nullptr;
    QLineEdit* pathBox_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};
