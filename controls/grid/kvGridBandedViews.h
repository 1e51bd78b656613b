#pragma once
// The framework's banded and card views. Both are the record view in another record layout,
// so a banded or card view is also a table view to every caller (binding, focus hook, selection,
// tools): the banded view lays its columns out in bands (nested, fixed at an edge, records of
// several lines), the card view shows each record as a card whose rows are its items.
#include "controls/grid/kvGridTableView.h"

namespace kv {

// A column of a banded view: its place is Position.BandIndex/ColIndex/RowIndex/LineCount.
class TkvGridDBBandedColumn : public TkvGridDBColumn {
    Q_OBJECT
    Q_PROPERTY(int BandIndex READ BandIndex WRITE SetBandIndex)
    Q_PROPERTY(int ColIndex READ ColIndex WRITE SetColIndex)
    Q_PROPERTY(int RowIndex READ RowIndex WRITE SetRowIndex)
    Q_PROPERTY(int LineCount READ LineCount WRITE SetLineCount)
public:
    explicit TkvGridDBBandedColumn(QObject* AParent = nullptr) : TkvGridDBColumn(AParent) {}
    int BandIndex() const { return bandPosition().bandIndex; }
    int ColIndex() const { return bandPosition().colIndex; }
    int RowIndex() const { return bandPosition().rowIndex; }
    int LineCount() const { return bandPosition().lineCount; }
    void SetBandIndex(int AValue) { Set(&kvgrid::BandPosition::bandIndex, AValue); }
    void SetColIndex(int AValue) { Set(&kvgrid::BandPosition::colIndex, AValue); }
    void SetRowIndex(int AValue) { Set(&kvgrid::BandPosition::rowIndex, AValue); }
    void SetLineCount(int AValue) { Set(&kvgrid::BandPosition::lineCount, AValue); }

private:
    void Set(int kvgrid::BandPosition::*AMember, int AValue) {
        kvgrid::BandPosition pos = bandPosition();
        pos.*AMember = AValue;
        setBandPosition(pos);
    }
};

// A row of a card view.
class TkvGridDBCardViewRow : public TkvGridDBColumn {
    Q_OBJECT
public:
    explicit TkvGridDBCardViewRow(QObject* AParent = nullptr) : TkvGridDBColumn(AParent) {}
};

class TkvGridDBBandedTableView;

// The bands of a banded view; bands are named after the view: view name + "_Band_" + n.
class TkvGridBands {
public:
    explicit TkvGridBands(kvgrid::RecordView* AView) : m_view(AView) {}
    int Count() const { return m_view->bandCount(); }
    kvgrid::GridBand* Items(int AIndex) const { return m_view->band(AIndex); }
    kvgrid::GridBand* Add();
    void Delete(int AIndex) { m_view->removeBand(AIndex); }

private:
    kvgrid::RecordView* m_view;
};

class TkvGridDBBandedTableView : public TkvGridDBTableView {
    Q_OBJECT
    Q_PROPERTY(bool BandHeaders READ showBandHeaders WRITE setShowBandHeaders)
public:
    explicit TkvGridDBBandedTableView(QWidget* AParent = nullptr);
    TkvGridBands& GetBands() { return m_bands; }
    TkvGridDBBandedColumn* GetBandedColumn(int AIndex) const;

protected:
    TkvGridColumn* NewColumn() override { return new TkvGridDBBandedColumn; }

private:
    TkvGridBands m_bands{this};
};

class TkvGridDBCardView : public TkvGridDBTableView {
    Q_OBJECT
    Q_PROPERTY(int CardWidth READ cardWidth WRITE setCardWidth)
    Q_PROPERTY(TkvCardLayoutDirection LayoutDirection READ LayoutDirection WRITE SetLayoutDirection)
public:
    // Cards flowing left to right (then down), or top to bottom (then right).
    enum TkvCardLayoutDirection { ldHorizontal, ldVertical };
    Q_ENUM(TkvCardLayoutDirection)
    explicit TkvGridDBCardView(QWidget* AParent = nullptr);
    TkvCardLayoutDirection LayoutDirection() const { return verticalCards() ? ldVertical : ldHorizontal; }
    void SetLayoutDirection(TkvCardLayoutDirection ADirection) { setVerticalCards(ADirection == ldVertical); }
    TkvGridDBCardViewRow* GetRow(int AIndex) const {
        return qobject_cast<TkvGridDBCardViewRow*>(column(AIndex));
    }

protected:
    TkvGridColumn* NewColumn() override { return new TkvGridDBCardViewRow; }
};

// The unbound kinds: records held by the view.
class TkvGridBandedTableView : public TkvGridTableView {
    Q_OBJECT
    Q_PROPERTY(bool BandHeaders READ showBandHeaders WRITE setShowBandHeaders)
public:
    explicit TkvGridBandedTableView(QWidget* AParent = nullptr);
    TkvGridBands& GetBands() { return m_bands; }

private:
    TkvGridBands m_bands{this};
};

class TkvGridCardView : public TkvGridTableView {
    Q_OBJECT
    Q_PROPERTY(int CardWidth READ cardWidth WRITE setCardWidth)
public:
    explicit TkvGridCardView(QWidget* AParent = nullptr);
};

} // namespace kv
