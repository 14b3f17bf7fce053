// The library filter: which grid rows show while the person types in the filter field, and
// the marks that must not stay on a row nobody can see.
#include "Workspace.h"
#include "WorkspaceViews.h"

namespace velcora {

void TWorkspace::edLibFilterChange(const std::string& text) {
    FLibraryFilter->SetText(text);
    ReapplyLibraryFilter();
}

void TWorkspace::ReapplyLibraryFilter() {
    if (FLibraryFilter->Apply()) {
        FLib->BuildSelection();
        FLib->Repaint();
        const size_t marked = FLib->Selection().size();
        SetMixMorph(marked >= 2, marked == 2);
    }
    FViews.LibraryGrid().ShowLibraryFilter(FLibraryFilter->VisibleCount(), FLib->Count());
}

bool TWorkspace::LibRowVisible(int row) const {
    return FLibraryFilter->RowVisible(row);
}

} // namespace velcora
