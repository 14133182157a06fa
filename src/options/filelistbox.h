#pragma once

#include <QListWidget>

// A list of the files of one folder that match a pattern, by name: the options' skin and profile lists.
class FileListBox final : public QListWidget {
    Q_OBJECT
public:
    FileListBox(const QString& pattern, QWidget* parent = nullptr);

    // Points the list at a folder and reads it.
    void setFolder(const QString& folder);
    const QString& folder() const { return folder_; }
    // Reads the folder again; the selected name stays selected while its file is there.
    void refresh();

    // The selected file's name, without folder; empty when nothing is selected.
    QString fileName() const;
    void selectFileName(const QString& name);

signals:
    // A file was double-clicked (or chosen with Enter).
    void fileActivated(const QString& name);

private:
    QString pattern_;
    QString folder_;
};
