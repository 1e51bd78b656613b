/*
 * Shows who inserted and updated the master's current row and when, as four labelled, disabled
 * editors in a scroll box. The constructor binds them through one data source to the fields in
 * FieldNames, whose order also decides the caption and kind of editor of each line. Date lines use
 * a mask edit with its own display text.
 */
#include "forms/extenders/kvEntityRowInfoPanel.h"

#include "controls/editors/kvMaskEdit.h"
#include "platform/data/DataSource.h"

#include <QDateTime>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kv {

namespace {

// A date and time shown in the user's short date-time format, as the grids show it.
class TkvRowDateProperties : public TkvMaskEditProperties {
public:
    // Only real date values are reformatted, focused or not; a plain date shows midnight as its
    // time, and other values, null among them, take the inherited path.
    QString DisplayText(const QVariant& AValue, bool AFocused) const override {
        const int type = AValue.typeId();
        if (type == QMetaType::QDateTime || type == QMetaType::QDate)
            return QLocale().toString(AValue.toDateTime(), QLocale::ShortFormat);
        return TkvMaskEditProperties::DisplayText(AValue, AFocused);
    }
};

class TkvRowDateEdit : public TkvCustomMaskEdit {
public:
    explicit TkvRowDateEdit(QWidget* AParent) : TkvCustomMaskEdit(new TkvRowDateProperties, AParent) {}
};

} // namespace

// Names and dates alternate here, and the constructor relies on that order for its captions and
// editors.
const QStringList& TkvEntityRowInfoPanel::FieldNames() {
    static const QStringList names = {QStringLiteral("eitWhoInserted"), QStringLiteral("eitWhenInserted"),
                                      QStringLiteral("eitWhoUpdated"), QStringLiteral("eitWhenUpdated")};
    return names;
}

TkvEntityRowInfoPanel::TkvEntityRowInfoPanel(QWidget* AParent, kvdata::DataSet* AMaster)
    : m_parent(AParent), m_hadParent(AParent != nullptr) {
    m_source = std::make_unique<kvdata::DataSource>(AMaster);
    m_scroll = new QScrollArea(AParent);
    m_scroll->setObjectName(QStringLiteral("sbxRowInfo"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto* box = new QWidget;
    const QStringList captions = {tr("Inserted"), tr("Date of insertion"), tr("Updated"),
                                  tr("Date of update")};
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(captions[i], box);
        label->setGeometry(10, i * 24 + 10, 170, 17);
        // Odd positions hold the dates: 1 and 3 get the date editor, 0 and 2 a plain one.
        TkvCustomEdit* editor =
            i % 2 ? static_cast<TkvCustomEdit*>(new TkvRowDateEdit(box)) : new TkvDBMaskEdit(box);
        editor->setObjectName(FieldNames()[i]);
        editor->setGeometry(180, i * 24 + 6, 180, 21);
        editor->SetDataBinding(m_source.get(), FieldNames()[i]);
        editor->setEnabled(false);
        m_labels << label;
        m_editors << editor;
    }
    box->resize(GetWidth(), GetHeight());
    m_scroll->setWidget(box);
    if (AParent) {
        auto* layout = AParent->layout() ? AParent->layout() : new QVBoxLayout(AParent);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_scroll);
    }
}

// Without a parent from the start nobody else owns the scroll box, so it is deleted here. A parent
// that has since been destroyed took the box with it.
TkvEntityRowInfoPanel::~TkvEntityRowInfoPanel() {
    // The editors go with the scroll box, before the data source they are bound to.
    if (m_parent || !m_hadParent) delete m_scroll;
}

} // namespace kv
