#pragma once
// A small tool window listing a record view's columns that the user may show
// or hide (those not marked Hidden); ticking one shows it at once.
#include <QDialog>

class QListWidget;

namespace kvgrid {

class RecordView;

class ColumnChooser : public QDialog {
    Q_OBJECT
public:
    explicit ColumnChooser(RecordView* view);
    void reload();
    QListWidget* list() const { return m_list; }

private:
    RecordView* m_view;
    QListWidget* m_list;
    bool m_loading = false;
};

} // namespace kvgrid
