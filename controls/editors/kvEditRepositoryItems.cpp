// The framework's editor kinds in the registry, under their properties class names and
// registered names, with the cell painters of the kinds that do not paint text.
#include "controls/editors/kvBlobEdit.h"
#include "controls/editors/kvCalcEdit.h"
#include "controls/editors/kvCheckComboBox.h"
#include "controls/editors/kvCheckEdit.h"
#include "controls/editors/kvColorComboEdit.h"
#include "controls/editors/kvComboEdit.h"
#include "controls/editors/kvDateEdit.h"
#include "controls/editors/kvDBLabel.h"
#include "controls/editors/kvEditorRegistry.h"
#include "controls/editors/kvExtLookupComboBox.h"
#include "controls/editors/kvImageComboEdit.h"
#include "controls/editors/kvImageEdit.h"
#include "controls/editors/kvLookupComboEdit.h"
#include "controls/editors/kvMaskEdit.h"
#include "controls/editors/kvNumberEdit.h"
#include "controls/editors/kvPopupEdit.h"
#include "controls/editors/kvProgressBar.h"
#include "controls/editors/kvProgressBarControl.h"
#include "controls/editors/kvRadioEdit.h"
#include "controls/editors/kvRichEdit.h"
#include "controls/editors/kvSpinEdit.h"
#include "controls/tree/kvTreePopupEdit.h"

#include <QStyleOptionViewItem>

namespace kv {

namespace {

// Builds the record for one kind: the two class names become factories, and Paint stays empty, so
// a caller that wants its own cell painter sets it on the result. TProperties needs its own
// Q_OBJECT. Without it staticMetaObject is the base class's, the name comes out as the base's, and
// Register would replace that kind.
template <class TProperties, class TEditor> TkvEditorKind Kind(const char* ARegisteredName) {
    TkvEditorKind kind;
    // The meta object gives the qualified name, and only the part after the last colon is kept:
    // "kv::TkvDateEditProperties" becomes "TkvDateEditProperties". FindClass cuts names the same
    // way, so both must change together.
    kind.PropertiesClassName =
        QString::fromLatin1(TProperties::staticMetaObject.className()).section(u':', -1);
    kind.RegisteredName = QLatin1String(ARegisteredName);
    kind.CreateProperties = [](QObject* AParent) -> TkvCustomEditProperties* {
        return new TProperties(AParent);
    };
    kind.CreateEditor = [](QWidget* AParent) -> TkvCustomEdit* { return new TEditor(AParent); };
    return kind;
}

// The cast to the check box properties is unchecked. It holds because the delegate finds the
// painter through the class of the same properties object it then passes in, so this painter must
// not be set on a kind with other properties.
void PaintCheckCell(QPainter* APainter, const QStyleOptionViewItem& AOption, const QVariant& AValue,
                    const TkvCustomEditProperties& AProperties) {
    const auto& props = static_cast<const TkvCheckBoxProperties&>(AProperties);
    TkvCheckBoxLook look;
    look.State = props.StateOf(AValue);
    look.NullStyle = props.NullStyle;
    // Either source is enough for the read-only look: the property itself or the flags of the
    // column's access.
    look.ReadOnly = props.ReadOnly() || HasReadOnlyLookFlags(props.GetAccess());
    look.Enabled = AOption.state & QStyle::State_Enabled;
    PaintCheckBox(*APainter, AOption.rect, look, Qt::AlignHCenter | Qt::AlignVCenter);
}

void PaintImageCell(QPainter* APainter, const QStyleOptionViewItem& AOption, const QVariant& AValue,
                    const TkvCustomEditProperties& AProperties) {
    const auto& props = static_cast<const TkvImageProperties&>(AProperties);
    // The picture keeps one pixel free on each side of the cell: a cell of 100 by 20 leaves 98 by
    // 18 for it.
    PaintPicture(*APainter, AOption.rect.adjusted(1, 1, -1, -1), AValue, true, props.Center);
}

} // namespace

// Runs while Instance() is still building its static registry, so everything here, the tree
// editor's registration included, must go through ARegistry. A call to Instance() from here would
// enter that unfinished initialization again. The order of the calls is the order in which
// RegisteredNames() lists the kinds.
void RegisterFrameworkEditors(TkvEditorRegistry& ARegistry) {
    ARegistry.Register(Kind<TkvMaskEditProperties, TkvMaskEdit>("kvMaskEdit"));
    ARegistry.Register(Kind<TkvButtonEditProperties, TkvButtonEdit>("kvButtonEdit"));
    ARegistry.Register(Kind<TkvNumberEditProperties, TkvNumberEdit>("kvNumberEdit"));
    ARegistry.Register(Kind<TkvCurrencyEditProperties, TkvCustomCurrencyEdit>("kvCurrencyEdit"));
    ARegistry.Register(Kind<TkvSpinEditProperties, TkvSpinEdit>("kvSpinEdit"));
    ARegistry.Register(Kind<TkvCalcEditProperties, TkvCustomCalcEdit>("kvCalcEdit"));
    ARegistry.Register(Kind<TkvDateEditProperties, TkvDateEdit>("kvDateEdit"));
    ARegistry.Register(Kind<TkvTimeEditProperties, TkvTimeEdit>("kvTimeEdit"));
    TkvEditorKind check = Kind<TkvCheckBoxProperties, TkvCheckBox>("kvCheckBox");
    // The painter has to be set before Register, which stores a copy of the kind. A change to the
    // local record after that would not reach the registry.
    check.Paint = PaintCheckCell;
    ARegistry.Register(check);
    // The radio group is known by its properties class only, without a registered name.
    ARegistry.Register(Kind<TkvRadioGroupProperties, TkvRadioGroup>(""));
    ARegistry.Register(Kind<TkvComboBoxProperties, TkvComboBox>("kvComboBox"));
    TkvEditorKind imageCombo = Kind<TkvImageComboBoxProperties, TkvCustomImageComboBox>("kvImageComboBox");
    imageCombo.Paint = PaintImageComboCell;
    ARegistry.Register(imageCombo);
    TkvEditorKind colorCombo = Kind<TkvColorComboBoxProperties, TkvColorComboBox>("kvColorComboBox");
    colorCombo.Paint = PaintColorComboCell;
    ARegistry.Register(colorCombo);
    ARegistry.Register(Kind<TkvCheckComboBoxProperties, TkvCustomCheckComboBox>("kvCheckComboBox"));
    ARegistry.Register(Kind<TkvLookupComboBoxProperties, TkvLookupComboBox>("kvLookupComboBox"));
    ARegistry.Register(Kind<TkvExtLookupComboBoxProperties, TkvExtLookupComboBox>("kvExtLookupComboBox"));
    ARegistry.Register(Kind<TkvPopupEditProperties, TkvPopupEdit>("kvPopupEdit"));
    ARegistry.Register(Kind<TkvMemoProperties, TkvMemo>("kvMemo"));
    ARegistry.Register(Kind<TkvRichEditProperties, TkvRichEdit>("kvRichEdit"));
    ARegistry.Register(Kind<TkvBlobEditProperties, TkvBlobEdit>("kvBlobEdit"));
    TkvEditorKind image = Kind<TkvImageProperties, TkvDBImage>("kvImage");
    // Without this painter the delegate would draw the properties' display text in the cell in
    // place of the picture.
    image.Paint = PaintImageCell;
    ARegistry.Register(image);
    ARegistry.Register(Kind<TkvLabelProperties, TkvLabel>("kvLabel"));
    TkvEditorKind progress = Kind<TkvProgressBarProperties, TkvProgressBar>("kvProgressBar");
    progress.Paint = PaintProgressBarCell;
    ARegistry.Register(progress);
    RegisterTreePopupEditor(ARegistry);
}

} // namespace kv
