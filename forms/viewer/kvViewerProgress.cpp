// Progress-bar columns of a viewer: a value above 100 is drawn red on a scale up to the value
// itself, so an overrun shows as a full red bar instead of a bar cut at 100 %.
#include "controls/editors/kvProgressBar.h"
#include "controls/grid/kvGridColumn.h"
#include "controls/grid/kvGridTableView.h"
#include "forms/viewer/kvViewer.h"

namespace kv {

void TkvViewer::InstallProgressColumns() {
    if (!m_grid) return;
    const QPointer<TkvViewer> self(this);
    std::function<void(TkvViewerLevel*)> install = [&](TkvViewerLevel* ALevel) {
        if (ALevel->View)
            for (int i = 0; i < ALevel->View->columnCount(); ++i) {
                TkvGridColumn* column = ALevel->View->GetColumn(i);
                auto* props =
                    column ? qobject_cast<TkvProgressBarProperties*>(column->ActiveProperties()) : nullptr;
                if (!props) continue;
                // A shared repository item may outlive this viewer: then the item paints itself.
                props->CellProperties = [self,
                                         props](const QVariant& AValue) -> const TkvProgressBarProperties* {
                    return self ? self->ProgressProperties(props, AValue) : props;
                };
            }
        for (auto& child : ALevel->Children)
            install(child.get());
    };
    install(m_root.get());
}

const TkvProgressBarProperties* TkvViewer::ProgressProperties(const TkvProgressBarProperties* AColumn,
                                                              const QVariant& AValue) {
    bool ok = false;
    const int value = AValue.isNull() ? 0 : AValue.toInt(&ok);
    if (!ok || value <= 100) return AColumn;
    const QString key = QString::number(value);
    TkvProgressBarProperties*& cached = m_progressCache[key];
    if (!cached) {
        cached = AColumn->Clone(this);
        cached->BeginColor = Qt::red;
        cached->Max = value;
    }
    return cached;
}

} // namespace kv
