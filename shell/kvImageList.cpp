/*
 * Holds the main window's icons in one list addressed by index. The table below fixes the first
 * 103 indexes; the constructor turns its rows into icons in that order, and pictures added later
 * are placed behind them. The static functions read the same table without needing a list object,
 * so names, theme names and drawing paths always agree with the icon at that index. Moving a row
 * changes the picture for whoever asks by number, so a new built-in picture belongs at the end of
 * the table, and BuiltInCount must grow with it.
 */
#include "shell/kvImageList.h"

#include <QPixmap>

namespace kv {

namespace {

// Decides whether the desktop's theme is asked first or our drawing is used straight away.
enum Source { Theme, Own };

// One row of the table; its index is its position, and the numbers in the comments beside the rows
// are only a reading aid that the compiler does not check.
struct BuiltInPicture {
    // The program's own name for the picture, independent of the drawing: "grid", "excel_gray" and
    // "excel" are three names for the same "x-office-spreadsheet".
    const char* Name;
    // The drawing in the resources (":/icons/<File>.svg"); for a theme picture also its
    // freedesktop name.
    const char* File;
    // Theme requires File to be a name icon themes know; for Own it only has to match our
    // resource.
    Source From;
};

// The built-in pictures in index order. A picture whose meaning has a freedesktop name comes from
// the desktop's icon theme, with our drawing as the fallback where no theme is installed; the
// others are always our own drawings, so that they look alike on every desktop.
constexpr BuiltInPicture kBuiltIn[] = {
    {"close", "application-exit", Theme},                    // 0
    {"add", "document-new", Theme},                          // 1
    {"save", "document-save", Theme},                        // 2
    {"storno", "dialog-cancel", Theme},                      // 3
    {"delete", "edit-delete", Theme},                        // 4
    {"functions", "functions", Own},                         // 5
    {"grid", "x-office-spreadsheet", Theme},                 // 6
    {"form", "form-page", Own},                              // 7
    {"return_value", "return-value", Own},                   // 8
    {"eye_save", "layout-save", Own},                        // 9
    {"eye_saveto", "layout-save-to", Own},                   // 10
    {"eye_load", "layout-load", Own},                        // 11
    {"report_builder", "report-builder", Own},               // 12
    {"refresh", "view-refresh", Theme},                      // 13
    {"filter_gray", "view-filter", Theme},                   // 14
    {"edit", "document-edit", Theme},                        // 15
    {"edit_select_all", "edit-select-all", Theme},           // 16
    {"edit_lang", "edit-lang-text", Own},                    // 17
    {"favorities", "emblem-favorite", Theme},                // 18
    {"tree_expand", "list-add", Theme},                      // 19
    {"tree_colapse", "list-remove", Theme},                  // 20
    {"filter_edit", "filter-edit", Own},                     // 21
    {"filter_refresh", "filter-refresh", Own},               // 22
    {"grid_preview", "document-print-preview", Theme},       // 23
    {"print", "document-print", Theme},                      // 24
    {"excel_gray", "x-office-spreadsheet", Theme},           // 25
    {"key", "dialog-password", Theme},                       // 26
    {"config", "preferences-system", Theme},                 // 27
    {"dms_gray", "document-attached", Own},                  // 28
    {"system_info", "dialog-information", Theme},            // 29
    {"user_rights", "system-users", Theme},                  // 30
    {"first", "go-first", Theme},                            // 31
    {"prev", "go-previous", Theme},                          // 32
    {"next", "go-next", Theme},                              // 33
    {"last", "go-last", Theme},                              // 34
    {"translate_panel", "translation-panel", Own},           // 35
    {"about", "help-about", Theme},                          // 36
    {"context_view", "context-view", Own},                   // 37
    {"def_values", "default-values-save", Own},              // 38
    {"edit_copy", "edit-copy", Theme},                       // 39
    {"edit_cut", "edit-cut", Theme},                         // 40
    {"edit_paste", "edit-paste", Theme},                     // 41
    {"all_rights", "system-users", Theme},                   // 42
    {"settings", "preferences-system", Theme},               // 43
    {"form_horizontal", "window-tile-horizontal", Own},      // 44
    {"form_cascade", "window-cascade", Own},                 // 45
    {"form_vertical", "window-tile-vertical", Own},          // 46
    {"filter_cancel", "filter-cancel", Own},                 // 47
    {"tree_new", "folder-new", Theme},                       // 48
    {"checkout", "document-check-out", Own},                 // 49
    {"connection", "connection", Own},                       // 50
    {"styles", "style-palette", Own},                        // 51
    {"reports", "x-office-document", Theme},                 // 52
    {"format_bold", "format-text-bold", Theme},              // 53
    {"format_italic", "format-text-italic", Theme},          // 54
    {"format_undeline", "format-text-underline", Theme},     // 55
    {"format_striked", "format-text-strikethrough", Theme},  // 56
    {"format_bullets", "format-list-unordered", Theme},      // 57
    {"format_align_left", "format-justify-left", Theme},     // 58
    {"format_align_right", "format-justify-right", Theme},   // 59
    {"format_align_center", "format-justify-center", Theme}, // 60
    {"folder", "folder", Theme},                             // 61
    {"filter_ctx_cancel", "filter-cancel-all", Own},         // 62
    {"sort_cancel", "sort-cancel", Own},                     // 63
    {"sql", "text-x-script", Theme},                         // 64
    {"treestate", "grid-edit", Own},                         // 65
    {"report_page", "report-page", Own},                     // 66
    {"report_row", "report-rows", Own},                      // 67
    {"grid_options", "grid-options", Own},                   // 68
    {"checkin", "document-check-in", Own},                   // 69
    {"dms_open", "document-open", Theme},                    // 70
    {"excel", "x-office-spreadsheet", Theme},                // 71
    {"sort_edit", "sort-edit", Own},                         // 72
    {"report_rtf", "report-rich-text", Own},                 // 73
    {"numreg", "number-register", Own},                      // 74
    {"gridview_new", "grid-view-new", Own},                  // 75
    {"gridview_del", "grid-view-delete", Own},               // 76
    {"gridview_edit", "grid-view-edit", Own},                // 77
    {"grid_best_fit", "grid-best-fit", Own},                 // 78
    {"edit_copy_green", "edit-copy-record", Own},            // 79
    {"sort_asc", "view-sort-ascending", Theme},              // 80
    {"sort_desc", "view-sort-descending", Theme},            // 81
    {"filter", "view-filter", Theme},                        // 82
    {"grid_group_by", "grid-group-by", Own},                 // 83
    {"grid_column_edit", "grid-column-edit", Own},           // 84
    {"word", "x-office-document", Theme},                    // 85
    {"printpreview_print", "document-print", Theme},         // 86
    {"printpreview_pdf_exp", "document-export-pdf", Own},    // 87
    {"printpreview_html_email", "mail-send", Theme},         // 88
    {"printpreview_pdf_email", "mail-send", Theme},          // 89
    {"printpreview_rtf_email", "mail-send", Theme},          // 90
    {"printpreview_exit", "window-close", Theme},            // 91
    {"return_values", "return-values", Own},                 // 92
    {"link_add", "link-add", Own},                           // 93
    {"doc_request", "document-request", Own},                // 94
    {"doc_order", "document-order", Own},                    // 95
    {"doc_report", "document-report", Own},                  // 96
    {"copy_insert", "edit-copy-insert", Own},                // 97
    {"from_source", "document-from-source", Own},            // 98
    {"delete_cascade", "edit-delete-cascade", Own},          // 99
    {"approve", "approve-changes", Own},                     // 100
    {"map", "map-location", Own},                            // 101
    {"drag_drop", "drag-and-drop", Own},                     // 102
};
// Stops the build when a row is added or lost without adjusting the constant. It compares numbers
// only, so two swapped rows pass unnoticed.
static_assert(std::size(kBuiltIn) == TkvImageList::BuiltInCount);

// Index 0 asks the theme for "application-exit" and falls back to ":/icons/application-exit.svg";
// index 5 is an Own picture and uses ":/icons/functions.svg" without asking.
QIcon BuiltInIcon(const BuiltInPicture& APicture) {
    const QString file = QLatin1String(APicture.File);
    // Built for theme pictures as well, because fromTheme needs it as the fallback.
    const QIcon own(QStringLiteral(":/icons/") + file + QStringLiteral(".svg"));
    return APicture.From == Theme ? QIcon::fromTheme(file, own) : own;
}

} // namespace

// Covers the built-in pictures only; those appended to a list have no name here.
const QStringList& TkvImageList::BuiltInNames() {
    // Filled at the first call and kept until the program ends, so callers may hold on to the
    // reference. The table is constant, so the names never need refreshing.
    static const QStringList names = [] {
        QStringList list;
        for (const BuiltInPicture& picture : kBuiltIn)
            list << QLatin1String(picture.Name);
        return list;
    }();
    return names;
}

QString TkvImageList::ThemeName(int AIndex) {
    // The range is tested before the table is read, so an index such as -1 or 103 gives the empty
    // text instead of reading outside the table. An Own picture gives the empty text too: index 1
    // returns "document-new", index 5 nothing.
    if (AIndex < 0 || AIndex >= BuiltInCount || kBuiltIn[AIndex].From != Theme) return {};
    return QLatin1String(kBuiltIn[AIndex].File);
}

// Answers for both sources, as theme pictures have a drawing of ours too: index 1 gives
// ":/icons/document-new.svg". BuiltInIcon puts the same path together itself, so a change of
// folder or file type has to be made in both places.
QString TkvImageList::OwnPictureFile(int AIndex) {
    if (AIndex < 0 || AIndex >= BuiltInCount) return {};
    return QStringLiteral(":/icons/") + QLatin1String(kBuiltIn[AIndex].File) + QStringLiteral(".svg");
}

// The table is loaded before anyone can append, which guarantees that the built-in pictures hold
// the indexes 0 to 102.
TkvImageList::TkvImageList(QObject* AParent) : QObject(AParent) {
    for (const BuiltInPicture& picture : kBuiltIn)
        m_icons << BuiltInIcon(picture);
}

// Qt recognises the image format from the bytes themselves, so no format has to be passed in.
// QPixmap needs a running GUI application.
int TkvImageList::AddImage(const QByteArray& AData) {
    QPixmap pm;
    // A failed load leaves the list untouched, so a damaged picture takes up no index. Callers
    // must be ready for the -1; Icon answers it with an empty icon.
    if (AData.isEmpty() || !pm.loadFromData(AData)) return -1;
    return Add(QIcon(pm));
}

// The new index is the old length: the first appended picture gets 103, the next 104. Nothing is
// compared with what is already there, so adding the same icon twice gives two indexes, and an
// empty icon takes one as well. The class has no way to remove a picture, so an index once
// returned stays valid as long as the list.
int TkvImageList::Add(const QIcon& AIcon) {
    m_icons << AIcon;
    return int(m_icons.size()) - 1;
}

} // namespace kv
