/*
 * Holds a folder and a name pattern, fills the list from FolderListing::files on setFolder or
 * refresh, keeps the selection by name across reloads, and reports activated items by their text.
 */
#include "options/filelistbox.h"

#include "options/folderlisting.h"

FileListBox::FileListBox(const QString& pattern, QWidget* parent) : QListWidget(parent), pattern_(pattern) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    // Activation, by double-click or Enter, is passed on as the item's text, which is the file
    // name without its folder.
    connect(this, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { emit fileActivated(item->text()); });
}

void FileListBox::setFolder(const QString& folder) {
    folder_ = folder;
    refresh();
}

void FileListBox::refresh() {
    // The name is taken before clear(), which drops every item along with the selection.
    const QString selected = fileName();
    clear();
    addItems(FolderListing::files(folder_, pattern_));
    if (!selected.isEmpty())
        selectFileName(selected);
}

QString FileListBox::fileName() const {
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

void FileListBox::selectFileName(const QString& name) {
    // Matching is exact; a file that has disappeared from the folder leaves nothing selected.
    const QList<QListWidgetItem*> found = findItems(name, Qt::MatchExactly);
    if (found.isEmpty())
        return;
    setCurrentItem(found.first());
    found.first()->setSelected(true);
}
