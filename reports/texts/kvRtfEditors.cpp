/*
 * Shows several texts in one dialog, each in a rich text editor on its own tab, and returns them
 * as HTML in the order they were given. The multi-language variant keeps its language ids in a
 * parallel list and pairs them with the returned texts by position, so that order must not change
 * in between. From construction to destruction the dialog also asks the main window for its format
 * tool bar.
 */
#include "reports/texts/kvRtfEditors.h"

#include "controls/editors/kvRichEdit.h"
#include "core/interfaces/kvFormInterfaces.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>
#include <tuple>

namespace kv {

TfrmRtfEditors::TfrmRtfEditors(QWidget* AParent)
    : QDialog(AParent), m_pages(new QTabWidget(this)), m_notice(new QLabel(this)) {
    setObjectName(QStringLiteral("frmRtfEditors"));
    setWindowTitle(QStringLiteral("Texts"));
    m_pages->setObjectName(QStringLiteral("pcTexts"));
    m_notice->setObjectName(QStringLiteral("lblNotice"));
    m_notice->setWordWrap(true);
    m_notice->hide();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_notice);
    layout->addWidget(m_pages, 1);
    layout->addWidget(buttons);
    resize(640, 460);
    // The character formats also by their keys, on the text of the page shown.
    using Cmd = TkvCustomRichEdit::TkvRichCommand;
    const std::tuple<const char*, Cmd, QKeySequence> keys[] = {
        {"actBold", Cmd::Bold, QKeySequence::Bold},
        {"actItalic", Cmd::Italic, QKeySequence::Italic},
        {"actUnderline", Cmd::Underline, QKeySequence::Underline}};
    for (const auto& [name, command, key] : keys) {
        auto* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        // A plain copy, because lambdas cannot capture structured bindings before C++20.
        const Cmd c = command;
        connect(a, &QAction::triggered, this, [this, c] {
            // With no page shown the index is -1 and Editor returns nullptr, so the shortcut does
            // nothing.
            if (TkvRichEdit* editor = Editor(m_pages->currentIndex())) editor->RunCommand(c);
        });
        addAction(a);
    }
    // The main window's format tool bar serves the editors while the window is open.
    if (auto* actions = Supports<IkvMainFormActions>(GetMainForm())) actions->SetFormatToolBarRequested(true);
}

TfrmRtfEditors::~TfrmRtfEditors() {
    if (auto* actions = Supports<IkvMainFormActions>(GetMainForm()))
        actions->SetFormatToolBarRequested(false);
}

bool TfrmRtfEditors::IsRtf(const QString& AText) {
    // Only the opening marker is tested, after leading white space is dropped.
    return AText.trimmed().startsWith(QLatin1String("{\\rtf"));
}

void TfrmRtfEditors::SetTexts(const QList<std::pair<QString, QString>>& ATexts) {
    m_pages->clear();
    // QTabWidget::clear removes the pages without deleting their widgets, so the old editors are
    // deleted here.
    qDeleteAll(m_editors);
    m_editors.clear();
    bool rtf = false;
    for (const auto& [name, text] : ATexts) {
        auto* editor = new TkvRichEdit(m_pages);
        editor->setObjectName(QStringLiteral("edText_") + name);
        if (IsRtf(text)) {
            // The RTF source itself becomes the visible text. Texts later returns it wrapped in
            // HTML, which IsRtf no longer recognises.
            editor->TextEdit()->setPlainText(text);
            rtf = true;
        } else {
            editor->TextEdit()->setHtml(text);
        }
        m_pages->addTab(editor, name);
        m_editors << editor;
    }
    m_notice->setText(
        QStringLiteral("A text is stored as RTF, which this program does not read: it is shown as "
                       "plain text and is saved as rich text."));
    m_notice->setVisible(rtf);
}

QList<std::pair<QString, QString>> TfrmRtfEditors::Texts() const {
    QList<std::pair<QString, QString>> out;
    // An untouched text comes back as toHtml writes it, so even a plain "abc" returns as a whole
    // HTML document.
    for (int i = 0; i < m_editors.size(); ++i)
        out.append({m_pages->tabText(i), m_editors[i]->TextEdit()->toHtml()});
    return out;
}

TkvRichEdit* TfrmRtfEditors::Editor(int AIndex) const {
    // QList::value gives nullptr for an index out of range, so callers have to check the result.
    return m_editors.value(AIndex);
}

TfrmRtfMultiLangEditor::TfrmRtfMultiLangEditor(QWidget* AParent) : TfrmRtfEditors(AParent) {
    setObjectName(QStringLiteral("frmRtfMultiLangEditor"));
}

void TfrmRtfMultiLangEditor::SetLanguageTexts(const QList<std::pair<int, QString>>& ATexts,
                                              const QStringList& ACaptions) {
    m_languages.clear();
    QList<std::pair<QString, QString>> texts;
    for (int i = 0; i < ATexts.size(); ++i) {
        m_languages << ATexts[i].first;
        // A language without a caption shows its number: id 3 gets a tab named "3".
        texts.append({ACaptions.value(i, QString::number(ATexts[i].first)), ATexts[i].second});
    }
    SetTexts(texts);
}

QList<std::pair<int, QString>> TfrmRtfMultiLangEditor::LanguageTexts() const {
    QList<std::pair<int, QString>> out;
    const auto texts = Texts();
    // Both sizes are checked because a direct call to SetTexts changes the pages but not
    // m_languages.
    for (int i = 0; i < texts.size() && i < m_languages.size(); ++i)
        out.append({m_languages[i], texts[i].second});
    return out;
}

} // namespace kv
