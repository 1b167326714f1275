/*
 * Finishes or drops the grid's open cell editor. Outside the editing state both calls do nothing.
 * Commit stores the editor's data before closing it; discard closes it and reverts the model's
 * cache.
 */
#include "notes/ui/NoteLineGrid.h"

namespace qm {

void NoteLineGrid::commitOpenEditor()
{
    if (state() != EditingState)
        return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void NoteLineGrid::discardOpenEditor()
{
    if (state() != EditingState)
        return;
    if (QWidget* editor = indexWidget(currentIndex()))
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

} // namespace qm
