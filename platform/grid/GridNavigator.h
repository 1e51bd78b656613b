#pragma once
// The record view's navigator: a bar of buttons beside the horizontal scroll bar that move
// through the view's records and edit its dataset (first, pages, prior, next, last, insert,
// delete, edit, post, cancel, refresh, a saved bookmark, the filter). A button is enabled only
// while its step can run; every step goes through the view, so the focus, the selection and the
// dataset's cursor stay together.
#include "platform/data/Bookmark.h"
#include "platform/data/DataSetState.h"

#include <array>
#include <functional>
#include <QWidget>

class QHBoxLayout;
class QToolButton;

namespace kvgrid {

class RecordView;

class GridNavigator : public QWidget, private kvdata::DataLink {
    Q_OBJECT
public:
    // The buttons in their stored order.
    enum Button {
        First,
        PriorPage,
        Prior,
        Next,
        NextPage,
        Last,
        Insert,
        Delete,
        Edit,
        Post,
        Cancel,
        Refresh,
        SaveBookmark,
        GotoBookmark,
        Filter,
        ButtonCount
    };

    explicit GridNavigator(RecordView* view);
    ~GridNavigator() override;

    QToolButton* button(Button which) const { return m_buttons[which]; }
    void setButtonVisible(Button which, bool visible);
    bool isButtonVisible(Button which) const { return m_visible[which]; }
    // Bookmarks and the filter are offered only when switched on.
    static bool isShownByDefault(Button which) { return which < SaveBookmark; }
    // Space in pixels between the buttons and the scroll bar.
    void setOffset(int pixels);
    int offset() const { return m_offset; }
    // Delete asks first (the hook answers; a message box without one).
    bool confirmDelete = true;
    std::function<bool()> onConfirmDelete;
    // The filter button runs this; it is disabled without one.
    std::function<void()> onFilter;
    // Buttons name their step in a hint.
    void setShowHints(bool show);
    bool showHints() const { return m_hints; }

    // Runs a button's step (as its click does); false when it could not run.
    bool run(Button which);
    // Enables the buttons for the dataset as it stands.
    void updateButtons();
    // The view's dataset changed.
    void attach(kvdata::DataSet* dataSet);

private:
    void dataEvent(kvdata::DataSet& dataSet, const kvdata::DataEvent& event) override;
    void dataSetDestroyed(kvdata::DataSet& dataSet) override;
    bool canRun(Button which) const;

    RecordView* m_view;
    kvdata::DataSet* m_dataSet = nullptr;
    std::array<QToolButton*, ButtonCount> m_buttons{};
    std::array<bool, ButtonCount> m_visible{};
    QWidget* m_spacer = nullptr;
    int m_offset = 0;
    bool m_hints = true;
    kvdata::Bookmark m_bookmark;
    bool m_hasBookmark = false;
};

} // namespace kvgrid
