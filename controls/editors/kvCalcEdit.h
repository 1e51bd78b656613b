#pragma once
// The calculator editor: a number editor whose glyph button (and Alt+Down) opens a pop-up
// calculator starting from the value; Enter in the calculator takes its result, Escape
// leaves the value as it was.
#include "controls/editors/kvNumberEdit.h"

#include <QImage>

namespace kv {

class TkvCalculator;
class TkvDropDown;

class TkvCalcEditProperties : public TkvCustomNumberEditProperties, public IkvButtonGlyph {
    Q_OBJECT
public:
    static constexpr int GlyphButtonWidth = 18;
    Q_INVOKABLE explicit TkvCalcEditProperties(QObject* AParent = nullptr);
    // The calculator glyph (16 x 16), made on first use and kept.
    QImage GetGlyph() override;
    void Assign(const TkvCustomEditProperties& ASource) override;

private:
    QImage m_glyph;
};

class TkvCustomCalcEdit : public TkvCustomNumberEdit {
    Q_OBJECT
public:
    explicit TkvCustomCalcEdit(QWidget* AParent = nullptr);
    // The calculator while dropped down (nullptr otherwise).
    TkvCalculator* Calculator() const;
    void DropDown();

protected:
    void ButtonClicked(int AIndex) override;
    bool InnerKeyPress(QKeyEvent* AEvent) override;

private:
    void CloseUp();
    TkvDropDown* m_popup = nullptr;
    TkvCalculator* m_calculator = nullptr;
};

} // namespace kv
