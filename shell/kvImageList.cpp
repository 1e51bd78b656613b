#include "shell/kvImageList.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace kv {

namespace {

// The desktop theme's icon (freedesktop names) for the built-in names that have one, with the
// program's own drawing as the fallback where no theme is installed.
const QHash<QString, QString>& ThemeNames() {
    static const QHash<QString, QString> names = {
        {QStringLiteral("close"), QStringLiteral("application-exit")},
        {QStringLiteral("add"), QStringLiteral("document-new")},
        {QStringLiteral("save"), QStringLiteral("document-save")},
        {QStringLiteral("storno"), QStringLiteral("dialog-cancel")},
        {QStringLiteral("delete"), QStringLiteral("edit-delete")},
        {QStringLiteral("refresh"), QStringLiteral("view-refresh")},
        {QStringLiteral("edit"), QStringLiteral("document-edit")},
        {QStringLiteral("edit_select_all"), QStringLiteral("edit-select-all")},
        {QStringLiteral("tree_expand"), QStringLiteral("list-add")},
        {QStringLiteral("tree_colapse"), QStringLiteral("list-remove")},
        {QStringLiteral("print"), QStringLiteral("document-print")},
        {QStringLiteral("config"), QStringLiteral("preferences-system")},
        {QStringLiteral("settings"), QStringLiteral("preferences-system")},
        {QStringLiteral("system_info"), QStringLiteral("dialog-information")},
        {QStringLiteral("first"), QStringLiteral("go-first")},
        {QStringLiteral("prev"), QStringLiteral("go-previous")},
        {QStringLiteral("next"), QStringLiteral("go-next")},
        {QStringLiteral("last"), QStringLiteral("go-last")},
        {QStringLiteral("about"), QStringLiteral("help-about")},
        {QStringLiteral("edit_copy"), QStringLiteral("edit-copy")},
        {QStringLiteral("edit_cut"), QStringLiteral("edit-cut")},
        {QStringLiteral("edit_paste"), QStringLiteral("edit-paste")},
        {QStringLiteral("filter_gray"), QStringLiteral("view-filter")},
        {QStringLiteral("filter"), QStringLiteral("view-filter")},
        {QStringLiteral("filter_edit"), QStringLiteral("view-filter")},
        {QStringLiteral("filter_refresh"), QStringLiteral("view-filter")},
        {QStringLiteral("sort_asc"), QStringLiteral("view-sort-ascending")},
        {QStringLiteral("sort_desc"), QStringLiteral("view-sort-descending")},
        {QStringLiteral("format_bold"), QStringLiteral("format-text-bold")},
        {QStringLiteral("format_italic"), QStringLiteral("format-text-italic")},
        {QStringLiteral("format_undeline"), QStringLiteral("format-text-underline")},
        {QStringLiteral("format_striked"), QStringLiteral("format-text-strikethrough")},
        {QStringLiteral("format_align_left"), QStringLiteral("format-justify-left")},
        {QStringLiteral("format_align_center"), QStringLiteral("format-justify-center")},
        {QStringLiteral("format_align_right"), QStringLiteral("format-justify-right")},
        {QStringLiteral("sql"), QStringLiteral("text-x-script")},
        {QStringLiteral("key"), QStringLiteral("dialog-password")},
        {QStringLiteral("user_rights"), QStringLiteral("system-users")},
        {QStringLiteral("all_rights"), QStringLiteral("system-users")},
        {QStringLiteral("grid"), QStringLiteral("x-office-spreadsheet")},
        {QStringLiteral("excel"), QStringLiteral("x-office-spreadsheet")},
        {QStringLiteral("excel_gray"), QStringLiteral("x-office-spreadsheet")},
        {QStringLiteral("word"), QStringLiteral("x-office-document")},
        {QStringLiteral("report_rtf"), QStringLiteral("x-office-document")},
        {QStringLiteral("reports"), QStringLiteral("x-office-document")},
        {QStringLiteral("printpreview_html_email"), QStringLiteral("mail-send")},
        {QStringLiteral("printpreview_pdf_email"), QStringLiteral("mail-send")},
        {QStringLiteral("printpreview_rtf_email"), QStringLiteral("mail-send")},
        {QStringLiteral("printpreview_print"), QStringLiteral("document-print")},
        {QStringLiteral("grid_preview"), QStringLiteral("document-print-preview")},
        {QStringLiteral("printpreview_exit"), QStringLiteral("window-close")},
        {QStringLiteral("tree_new"), QStringLiteral("folder-new")},
    };
    return names;
}

// A 16-pixel picture for a built-in name: the theme's icon or the program's own one, else a small
// badge with the name's first letter.
QIcon BuiltInIcon(const QString& AName) {
    const QString theme = ThemeNames().value(AName);
    if (!theme.isEmpty()) {
        const QIcon own(QStringLiteral(":/icons/") + theme + QStringLiteral(".svg"));
        return QIcon::fromTheme(theme, own);
    }
    if (AName == QLatin1String("folder") && qApp) return qApp->style()->standardIcon(QStyle::SP_DirIcon);
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = QColor::fromHsv(int(qHash(AName) % 360), 140, 200);
    p.setBrush(colour);
    p.setPen(colour.darker(130));
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, AName.left(1).toUpper());
    return QIcon(pm);
}

} // namespace

const QStringList& TkvImageList::BuiltInNames() {
    static const QStringList names =
        QStringLiteral(
            "close add save storno delete functions grid form return_value eye_save eye_saveto eye_load "
            "report_builder refresh filter_gray edit edit_select_all edit_lang favorities tree_expand "
            "tree_colapse filter_edit filter_refresh grid_preview print excel_gray key config dms_gray "
            "system_info user_rights first prev next last translate_panel about context_view def_values "
            "edit_copy edit_cut edit_paste all_rights settings form_horizontal form_cascade form_vertical "
            "filter_cancel tree_new checkout connection styles reports format_bold format_italic "
            "format_undeline format_striked format_bullets format_align_left format_align_right "
            "format_align_center folder filter_ctx_cancel sort_cancel sql treestate report_page report_row "
            "grid_options checkin dms_open excel sort_edit report_rtf numreg gridview_new gridview_del "
            "gridview_edit grid_best_fit edit_copy_green sort_asc sort_desc filter grid_group_by "
            "grid_column_edit word printpreview_print printpreview_pdf_exp printpreview_html_email "
            "printpreview_pdf_email printpreview_rtf_email printpreview_exit")
            .split(QLatin1Char(' '));
    return names;
}

TkvImageList::TkvImageList(QObject* AParent) : QObject(AParent) {
    for (const QString& name : BuiltInNames())
        m_icons << BuiltInIcon(name);
}

int TkvImageList::AddImage(const QByteArray& AData) {
    QPixmap pm;
    if (AData.isEmpty() || !pm.loadFromData(AData)) return -1;
    return Add(QIcon(pm));
}

int TkvImageList::Add(const QIcon& AIcon) {
    m_icons << AIcon;
    return int(m_icons.size()) - 1;
}

} // namespace kv
