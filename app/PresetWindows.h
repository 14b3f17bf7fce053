#pragma once

#include "PresetPages.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QTableWidget;
class QTreeWidget;

namespace velcora {

/// Everything one preset holds: its facts, a table of its layers and every parameter in a
/// tree by section, with a search field that keeps the rows holding every word typed. It
/// shows a page the core made and changes nothing.
class TPresetDetailsWindow : public QWidget {
    Q_OBJECT

public:
    explicit TPresetDetailsWindow(TDetailsPage page, QWidget* parent = nullptr);

    /// Shows only the parameters the text matches, with their sections opened.
    void ApplySearch(const QString& text);

private:
    TDetailsPage FPage;
    QLineEdit* FSearch = nullptr;
    QTreeWidget* FTree = nullptr;
    QLabel* FMatches = nullptr;
};

/// The parameters that differ between two presets, side by side.
class TComparisonWindow : public QWidget {
    Q_OBJECT

public:
    explicit TComparisonWindow(const TComparisonPage& page, QWidget* parent = nullptr);
};

/// Opens a window of its own for the page, over parent, deleted when closed.
void OpenDetailsWindow(const TDetailsPage& page, QWidget* parent);
void OpenComparisonWindow(const TComparisonPage& page, QWidget* parent);

} // namespace velcora
