/*
 * Holds one value, shows it as text in an inner widget, and writes user changes to a data field or
 * hands them to a host cell. Input enters through UserChanging, which sets m_modified and puts the
 * data set in edit mode; ValidateEdit turns the text back into a value and PostEditValue stores
 * it. LoadFromField goes the other way but does nothing while m_modified is set, so that flag
 * decides whether the user's text or the field wins. A subclass calls SetInner in its constructor
 * to supply the widget.
 */
#include "controls/editors/kvEdit.h"

#include "controls/base/kvFieldLookup.h"
#include "core/util/kvTypes.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"

#include <algorithm>

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace kv {

namespace {
constexpr int DefaultButtonWidth = 18;

QString ButtonText(const TkvEditButton& AButton) {
    switch (AButton.Kind) {
    case TkvEditButton::bkEllipsis:
        return QStringLiteral("\u2026");
    default:
        return AButton.Caption;
    }
}
} // namespace

// Returns a reference to one handler shared by the whole program, so assigning to it replaces the
// message box everywhere. An empty handler is allowed: ReportError then shows nothing.
TkvCustomEdit::TkvErrorHandler& TkvCustomEdit::ErrorHandler() {
    static TkvErrorHandler handler = [](QWidget* ASender, const QString& AMessage) {
        auto* box = new QMessageBox(QMessageBox::Warning, QApplication::applicationName(), AMessage,
                                    QMessageBox::Ok, ASender ? ASender->window() : nullptr);
        box->setAttribute(Qt::WA_DeleteOnClose);
        // open returns at once, so an error found while focus is leaving does not start a nested
        // event loop; the box deletes itself when closed.
        box->open();
    };
    return handler;
}

TkvCustomEdit::TkvCustomEdit(TkvCustomEditProperties* AProperties, QWidget* AParent, bool ALooks)
    : QWidget(AParent), m_properties(AProperties), m_access(this, ALooks) {
    // The editor takes ownership of the properties object it is given.
    m_properties->setParent(this);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(1, 1, 1, 1);
    m_layout->setSpacing(0);
    setFocusPolicy(Qt::StrongFocus);
    ConnectProperties(m_properties);
    m_value = Null();
}

TkvCustomEdit::~TkvCustomEdit() {
    if (m_source) KitUnregisterBoundControl(m_source, this);
}

void TkvCustomEdit::ConnectProperties(TkvCustomEditProperties* AProperties) {
    connect(AProperties, &TkvCustomEditProperties::PropertiesChanged, this,
            &TkvCustomEdit::PropertiesChangedEvent);
}

void TkvCustomEdit::SetRepositoryItem(TkvCustomEditProperties* AItem) {
    if (m_repositoryItem == AItem) return;
    // Cuts just the links from the old item to this editor; other editors sharing the item stay
    // connected.
    if (m_repositoryItem) disconnect(m_repositoryItem, nullptr, this, nullptr);
    m_repositoryItem = AItem;
    if (AItem) ConnectProperties(AItem);
    PropertiesChangedEvent();
}

void TkvCustomEdit::SetInner(QWidget* AInner) {
    m_inner = AInner;
    // Index 0 keeps the inner widget in front of the buttons, and the stretch gives it the
    // remaining width.
    m_layout->insertWidget(0, AInner, 1);
    AInner->installEventFilter(this);
    setFocusProxy(AInner);
    if (auto* line = qobject_cast<QLineEdit*>(AInner)) {
        line->setFrame(false);
        // textEdited fires for typing but not for setText. When UserChanging refuses the change,
        // the stored value's text is put back.
        connect(line, &QLineEdit::textEdited, this, [this] {
            if (!UserChanging()) UpdateDisplay();
        });
    }
    // Comes last because overrides reach the widget through Inner, which has to be set by then.
    PropertiesChangedEvent();
}

void TkvCustomEdit::RebuildButtons() {
    const TkvEditButtons& buttons = ActiveProperties()->Buttons();
    QString signature;
    for (int i = 0; i < buttons.count(); ++i) {
        const TkvEditButton* b = buttons.Item(i);
        signature +=
            QStringLiteral("%1/%2/%3/%4;").arg(int(b->Kind)).arg(b->Caption).arg(b->Visible).arg(b->Width);
    }
    // The signature joins kind, caption, visibility and width of the buttons. Property changes
    // that leave these alone keep the existing tool buttons; a new glyph by itself does not cause
    // a rebuild.
    if (signature == m_buttonSignature) return;
    m_buttonSignature = signature;
    // A handler may change the buttons while one of them is delivering its click.
    for (QToolButton* old : std::as_const(m_buttons)) {
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    m_buttons.clear();
    for (int i = 0; i < buttons.count(); ++i) {
        const TkvEditButton* b = buttons.Item(i);
        if (!b->Visible) continue;
        auto* tool = new QToolButton(this);
        tool->setObjectName(QStringLiteral("Button%1").arg(i));
        tool->setText(ButtonText(*b));
        if (b->Kind == TkvEditButton::bkDown) tool->setArrowType(Qt::DownArrow);
        if (b->Kind == TkvEditButton::bkGlyph && m_buttons.isEmpty())
            if (auto* glyph = dynamic_cast<IkvButtonGlyph*>(ActiveProperties()))
                tool->setIcon(QIcon(QPixmap::fromImage(glyph->GetGlyph())));
        // A click leaves the focus in the inner widget, so pressing a button does not validate or
        // post the text.
        tool->setFocusPolicy(Qt::NoFocus);
        tool->setAutoRaise(true);
        tool->setFixedWidth(b->Width > 0 ? b->Width : DefaultButtonWidth);
        tool->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        // i counts hidden buttons too: if button 0 is hidden, the first one on screen still
        // reports 1, matching its place in the properties.
        connect(tool, &QToolButton::clicked, this, [this, i] { ButtonClicked(i); });
        m_layout->addWidget(tool);
        m_buttons.append(tool);
    }
}

void TkvCustomEdit::PropertiesChangedEvent() {
    RebuildButtons();
    m_access.UpdateLook(ActiveProperties()->ReadOnly());
    if (m_inner) m_inner->setProperty("alignment", QVariant::fromValue(ActiveProperties()->QtAlignment()));
    SetInnerReadOnly(!CanModify());
    // A focused editor is not reloaded from the field, and pending text is left alone in either
    // branch.
    if (!m_focused && IsBound())
        LoadFromField();
    else if (!m_modified)
        UpdateDisplay();
}

void TkvCustomEdit::SetAccess(TkvAccessFlags AFlags) {
    m_access.SetAccess(AFlags);
    m_access.UpdateLook(ActiveProperties()->ReadOnly());
    SetInnerReadOnly(!CanModify());
    if (m_focused && !m_modified) UpdateDisplay(); // editing text only while it may change
}

void TkvCustomEdit::SetStyle(QObject* AStyle) {
    m_access.SetStyle(AStyle);
}

void TkvCustomEdit::setVisible(bool AVisible) {
    // Access flags can veto showing the editor, but never hiding it.
    QWidget::setVisible(AVisible && m_access.MayShow(AVisible));
}

// Gate for the ways a user can change the value. In a cell the properties' access flags count
// instead of the control's own. A bound editor also needs a writable field in a data set that can
// be modified and, with autoEdit off, one that is already in edit or insert mode.
bool TkvCustomEdit::CanModify() const {
    const TkvAccessFlags flags = m_inplace ? GetPropertiesAccess(ActiveProperties()) : m_access.Flags();
    if ((flags & afReadOnly) || ActiveProperties()->ReadOnly()) return false;
    if (IsBound()) {
        if (m_linkReadOnly) return false;
        const kvdata::Field* field = ValueField();
        if (!field || field->isReadOnly() || !field->dataSet() || !field->dataSet()->canModify())
            return false;
        if (m_source && !m_source->autoEdit && !field->dataSet()->isEditingOrInserting()) return false;
    }
    return true;
}

void TkvCustomEdit::SetValueInternal(const QVariant& AValue) {
    // The types are compared as well, because QVariant finds an int 1 and a double 1.0 equal; a
    // change of type alone is still announced.
    if (m_value == AValue && m_value.metaType() == AValue.metaType()) return;
    m_value = AValue;
    emit EditValueChanged();
    if (auto& handler = ActiveProperties()->OnEditValueChanged) handler(this);
}

void TkvCustomEdit::SetEditValue(const QVariant& AValue) {
    // A value set by code discards text the user has typed but not posted. The field is not
    // written here.
    m_modified = false;
    SetValueInternal(VarIsEmpty(AValue) ? Null() : AValue);
    UpdateDisplay();
}

void TkvCustomEdit::UpdateDisplay() {
    // While this is set, UserChanging returns at once, so text set by code does not mark the
    // editor modified.
    m_updating = true;
    // Only an editor the user may change turns to its editing text on focus.
    SetInnerText(ActiveProperties()->DisplayText(m_value, m_focused && CanModify()));
    m_updating = false;
}

QString TkvCustomEdit::DisplayTextNow() const {
    return InnerText();
}

QString TkvCustomEdit::InnerText() const {
    if (auto* line = qobject_cast<QLineEdit*>(m_inner)) return line->text();
    return ActiveProperties()->DisplayText(m_value, false);
}

void TkvCustomEdit::SetInnerText(const QString& AText) {
    // Equal text is not set again, since setText would move the cursor and clear the selection and
    // undo history.
    if (auto* line = qobject_cast<QLineEdit*>(m_inner))
        if (line->text() != AText) line->setText(AText);
}

void TkvCustomEdit::SetInnerReadOnly(bool AReadOnly) {
    if (auto* line = qobject_cast<QLineEdit*>(m_inner)) line->setReadOnly(AReadOnly);
}

bool TkvCustomEdit::ReadDisplay(QVariant& AValue, QString& AError) {
    return ActiveProperties()->ValueFromText(InnerText(), AValue, AError);
}

void TkvCustomEdit::ReportError(const QString& AMessage) {
    if (auto& handler = ErrorHandler()) handler(this, AMessage);
}

// Turns pending text into m_value. The properties convert it, the field may refuse it, then
// OnValidate may. On failure the old value comes back on screen before the message appears. A
// bound editor stays modified after success, because PostEditValue still has to store the value.
bool TkvCustomEdit::ValidateEdit() {
    if (!m_modified) return true;
    QVariant value;
    QString error;
    bool ok = ReadDisplay(value, error);
    kvdata::Field* field = ValueField();
    if (field) {
        // The field's own conversion decides, and its message is the one the user sees.
        try {
            // Runs even when the properties could not read the text, so that the field's message
            // can replace theirs. If the field raises nothing, the earlier failure stands.
            field->convertForStorage(ok ? value : QVariant(InnerText()));
        } catch (const std::exception& e) {
            ok = false;
            error = QString::fromUtf8(e.what());
        }
    }
    if (ok) {
        if (auto& validate = ActiveProperties()->OnValidate) {
            QVariant displayValue = value;
            QString errorText;
            bool failed = false;
            validate(this, displayValue, errorText, failed);
            if (failed) {
                ok = false;
                error = errorText.isEmpty() ? tr("Invalid input value") : errorText;
            }
        }
    }
    if (!ok) {
        // Cleared first, since LoadFromField returns without doing anything while the flag is set.
        m_modified = false;
        if (IsBound())
            LoadFromField();
        else
            UpdateDisplay();
        ReportError(error);
        return false;
    }
    SetValueInternal(value);
    if (!IsBound() && !m_inplace) m_modified = false; // in cells the delegate still has to take the value
    return true;
}

// Writes pending text to the field, opening edit mode if needed. Returns true when nothing is
// pending or the editor is unbound and its text is valid, and false when validation or the data
// set refuses.
bool TkvCustomEdit::PostEditValue() {
    if (!m_modified) return true;
    if (!ValidateEdit()) return false;
    if (!IsBound()) return true;
    kvdata::Field* field = ValueField();
    if (!field) return false;
    try {
        if (!field->dataSet()->isEditingOrInserting()) {
            if (m_source)
                m_source->edit();
            else
                field->dataSet()->edit();
        }
        field->setValue(m_value);
        // Cleared only after setValue, so change signals raised by it cannot reload the editor
        // halfway; the reload below then needs it cleared.
        m_modified = false;
    } catch (const std::exception& e) {
        m_modified = false;
        LoadFromField();
        ReportError(QString::fromUtf8(e.what()));
        return false;
    }
    // The field's converted value, not the typed text, is what the editor shows from now on.
    LoadFromField();
    return true;
}

// Every user change passes here before it counts. False means the change is refused, and the
// caller should restore the text.
bool TkvCustomEdit::UserChanging() {
    if (m_updating) return true;
    if (!CanModify()) return false;
    const bool first = !m_modified;
    // Set before edit is called: the state change that edit raises leads to LoadFromField, which
    // would otherwise overwrite the first typed character.
    m_modified = true;
    if (first && IsBound()) {
        kvdata::Field* field = ValueField();
        try {
            if (field && !field->dataSet()->isEditingOrInserting()) m_source->edit();
        } catch (const std::exception& e) {
            m_modified = false;
            ReportError(QString::fromUtf8(e.what()));
            return false;
        }
    }
    if (auto& handler = ActiveProperties()->OnChange) handler(this);
    return true;
}

void TkvCustomEdit::UserClear() {
    if (!CanModify()) return;
    UserSetValue(Null());
    // In a cell the host has to be told, because the editor has no field of its own to post to.
    if (IsInplace()) emit EditingFinished();
}

// For values chosen rather than typed. The display is refreshed before posting because
// PostEditValue validates the shown text. Without ImmediatePost a bound editor stays modified
// until focus leaves or the source asks for updates; in a cell it stays modified for the host to
// collect.
bool TkvCustomEdit::UserSetValue(const QVariant& AValue) {
    if (!UserChanging()) return false;
    SetValueInternal(AValue);
    UpdateDisplay();
    if (IsBound() && ActiveProperties()->ImmediatePost) return PostEditValue();
    if (!IsBound() && !m_inplace) m_modified = false;
    return true;
}

void TkvCustomEdit::LoadFromField() {
    if (m_modified) return;
    QVariant value = Null();
    if (kvdata::Field* field = ValueField()) {
        try {
            // Without a current record, as in an empty data set, the editor shows Null; a record
            // being inserted counts although it may have no number yet.
            if (field->dataSet()->isActive() &&
                (field->dataSet()->recNo() > 0 || field->dataSet()->isInserting()))
                value = field->value();
        } catch (const std::exception&) {
            value = Null();
        }
    }
    SetValueInternal(value);
    UpdateDisplay();
    // Whether the value may change can differ with the state of the data set, so it is worked out
    // again on each load.
    SetInnerReadOnly(!CanModify());
}

void TkvCustomEdit::CutToClipboard() {
    if (auto* line = qobject_cast<QLineEdit*>(m_inner)) {
        // Cutting from an editor that may not change still copies the text.
        if (CanModify() && !line->isReadOnly())
            line->cut();
        else
            line->copy();
    }
}

void TkvCustomEdit::CopyToClipboard() {
    if (auto* line = qobject_cast<QLineEdit*>(m_inner)) line->copy();
}

void TkvCustomEdit::PasteFromClipboard() {
    if (!CanModify()) return;
    if (auto* line = qobject_cast<QLineEdit*>(m_inner)) line->paste();
}

void TkvCustomEdit::ButtonClicked(int AIndex) {
    FireButtonClick(AIndex);
}

void TkvCustomEdit::FireButtonClick(int AIndex) {
    // Both handlers run, the editor's own first and then the shared item's; the comparison
    // prevents a double call when they are the same object.
    if (auto& handler = m_properties->OnButtonClick) handler(this, AIndex);
    if (m_repositoryItem && m_repositoryItem != m_properties)
        if (auto& handler = m_repositoryItem->OnButtonClick) handler(this, AIndex);
}

// True means the key is used up and does not reach the inner widget. Cut and paste are caught so
// that they run through the virtual methods, with their CanModify check.
bool TkvCustomEdit::InnerKeyPress(QKeyEvent* AEvent) {
    if (AEvent->matches(QKeySequence::Cut)) {
        CutToClipboard();
        return true;
    }
    if (AEvent->matches(QKeySequence::Paste)) {
        PasteFromClipboard();
        return true;
    }
    switch (AEvent->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter in a cell is swallowed even if the text is invalid; editing finishes only when it
        // validates.
        if (m_inplace) {
            if (ValidateEdit()) emit EditingFinished();
            return true;
        }
        if (IsBound())
            PostEditValue();
        else
            ValidateEdit();
        // Outside a cell the key goes on after the value is taken, so Enter keeps its usual effect
        // in the window.
        return false;
    case Qt::Key_Escape:
        // The first Escape takes back pending text. With nothing pending, the key passes on to the
        // surrounding window.
        if (m_modified) {
            m_modified = false;
            if (IsBound())
                LoadFromField();
            else
                UpdateDisplay();
            return true;
        }
        return false;
    default:
        return false;
    }
}

void TkvCustomEdit::InnerFocusIn() {
    m_focused = true;
    if (!m_modified) UpdateDisplay();
    update(); // the frame shows the focus
}

void TkvCustomEdit::InnerFocusOut() {
    // Cleared before posting, so that the reloaded value appears in its display format and not as
    // editing text.
    m_focused = false;
    update();
    if (!m_inplace) {
        if (IsBound())
            PostEditValue();
        else
            ValidateEdit();
    }
    if (!m_modified) UpdateDisplay();
}

bool TkvCustomEdit::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == m_inner) {
        switch (AEvent->type()) {
        case QEvent::FocusIn:
            InnerFocusIn();
            break;
        case QEvent::FocusOut:
            // Opening a pop-up such as the calendar or a context menu is not leaving the editor,
            // so nothing is validated or posted then.
            if (static_cast<QFocusEvent*>(AEvent)->reason() != Qt::PopupFocusReason) InnerFocusOut();
            break;
        case QEvent::KeyPress:
            if (InnerKeyPress(static_cast<QKeyEvent*>(AEvent))) return true;
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

void TkvCustomEdit::paintEvent(QPaintEvent* AEvent) {
    QWidget::paintEvent(AEvent);
    // The frame sits in the one-pixel margin set by the constructor. SetInplace removes that
    // margin, and cells get no frame.
    if (m_inplace || !m_access.HasLooks()) return;
    QPainter painter(this);
    painter.setPen(hasFocus() || (m_inner && m_inner->hasFocus()) ? palette().color(QPalette::Highlight)
                                                                  : QColor(0xA0, 0xA0, 0xA0));
    // drawRect reaches one pixel past the given size, so a widget 100 wide needs 99 here to keep
    // its right edge visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TkvCustomEdit::focusInEvent(QFocusEvent* AEvent) {
    if (m_inner) m_inner->setFocus(AEvent->reason());
    QWidget::focusInEvent(AEvent);
}

// Can be called again to change the link: the old source is disconnected first. A null source
// leaves the editor unbound and showing Null.
void TkvCustomEdit::SetDataBinding(kvdata::DataSource* ASource, const QString& AFieldName) {
    if (m_source) {
        disconnect(m_source, nullptr, this, nullptr);
        KitUnregisterBoundControl(m_source, this);
    }
    // Has to compare before m_source is replaced; moving to another field of the same source keeps
    // the read-only mark.
    if (m_source != ASource) m_linkReadOnly = false; // a new link starts writable
    m_source = ASource;
    m_fieldName = AFieldName;
    if (ASource) {
        connect(ASource, &kvdata::DataSource::dataChanged, this, [this](kvdata::Field* AField) {
            // A null field means that more than one field may have changed, so the editor reloads.
            // It is tested first because ShowsLookupOf uses the pointer.
            if (!AField || AField == Field() || AField == ValueField() || ShowsLookupOf(AField))
                LoadFromField();
        });
        connect(ASource, &kvdata::DataSource::stateChanged, this, [this] {
            if (kvdata::Field* field = ValueField(); !field || !field->dataSet()->isEditingOrInserting())
                m_modified = false; // a cancel or post elsewhere ends our pending change
            LoadFromField();
        });
        // The source raises this to collect pending edits, so text still being typed is stored
        // without waiting for the focus to leave.
        connect(ASource, &kvdata::DataSource::updateData, this, [this] { PostEditValue(); });
        KitRegisterBoundControl(ASource, this);
    }
    LoadFromField();
}

bool TkvCustomEdit::ShowsLookupOf(const kvdata::Field* AKey) const {
    // A look-up field is never set itself: its value follows its key fields.
    const kvdata::Field* field = Field();
    if (!field || !field->isLookup()) return false;
    // A key list such as "Site; Item" matches the fields SITE and item: blanks around names and
    // letter case are ignored.
    const QStringList keys = field->keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return std::any_of(keys.cbegin(), keys.cend(), [AKey](const QString& AName) {
        return AName.trimmed().compare(AKey->fieldName(), Qt::CaseInsensitive) == 0;
    });
}

void TkvCustomEdit::KitSetLinkReadOnly(bool AReadOnly) {
    m_linkReadOnly = AReadOnly;
    SetInnerReadOnly(!CanModify());
    if (m_focused && !m_modified) UpdateDisplay();
}

kvdata::Field* TkvCustomEdit::Field() const {
    if (!m_source || !m_source->dataSet() || m_fieldName.isEmpty()) return nullptr;
    // Looked up by name on each call, so no field pointer is kept that could outlive the data
    // set's fields.
    return m_source->dataSet()->findField(m_fieldName);
}

void TkvCustomEdit::SetInplace(QObject* AHost, QObject* AColumn) {
    // A null host turns the editor back into a standalone control. PropertiesChangedEvent runs
    // last because access and display depend on the new mode.
    m_inplace = AHost != nullptr;
    m_layout->setContentsMargins(m_inplace ? QMargins() : QMargins(1, 1, 1, 1));
    m_host = AHost;
    m_column = AColumn;
    PropertiesChangedEvent();
}

// An editor in a cell has no binding of its own, so the host and its column answer for it here and
// in the methods below.
kvdata::DataSet* TkvCustomEdit::KitDataSet() {
    if (m_inplace) {
        IkvKitIntrospect* host = KitIntrospect(m_host);
        return host ? host->KitDataSet() : nullptr;
    }
    if (kvdata::Field* field = Field()) return field->dataSet();
    return m_source ? m_source->dataSet() : nullptr;
}

kvdata::Field* TkvCustomEdit::KitField() {
    if (m_inplace) {
        IkvKitIntrospect* column = KitIntrospect(m_column);
        return column ? column->KitField() : nullptr;
    }
    return Field();
}

QString TkvCustomEdit::KitFieldName() {
    if (m_inplace) {
        IkvKitIntrospect* column = KitIntrospect(m_column);
        return column ? column->KitFieldName() : QString();
    }
    return m_fieldName;
}

QObject* TkvCustomEdit::KitInplaceEditColumn() {
    return m_inplace ? m_column.data() : this;
}

// False means nothing was pending, or that posting failed outside a cell. In a cell the result is
// true even if the text was rejected, and EditingFinished is emitted only when it was valid.
bool TkvCustomEdit::KitPostActiveEdit() {
    if (!m_modified) return false;
    if (m_inplace) {
        if (ValidateEdit()) emit EditingFinished();
        return true;
    }
    return PostEditValue();
}

kvdata::DataSet* TkvCustomEdit::KitLookupDataSet() {
    // Goes through KitField, so the look-up is found for a bound control and for a cell alike.
    return LookupDataSetOf(KitField());
}

kvdata::Field* TkvCustomEdit::KitLookupKeyField(bool AListSide) {
    return LookupKeyFieldOf(KitField(), AListSide);
}

} // namespace kv
