#pragma once
// A small tool window listing a record view's columns that the user may show
// or hide (those not marked Hidden); ticking one shows it at once. For a banded
// view it also has a bands page (first) to show or hide bands, and opens on its
// columns page.
#include <QDialog>

class QListWidget;
class QTabWidget;

namespace kvgrid {

class RecordView;

class ColumnChooser : public QDialog {
    Q_OBJECT
public:
    explicit ColumnChooser(RecordView* view);
    void reload();
    QListWidget* list() const { return m_list; }
    QListWidget* bandList() const { return m_bands; }
    QTabWidget* pages() const { return m_pages; }

private:
    RecordView* m_view;
    QTabWidget* m_pages;
    QListWidget* m_bands;
    QListWidget* m_list;
    bool m_loading = false;
};

} // namespace kvgrid
