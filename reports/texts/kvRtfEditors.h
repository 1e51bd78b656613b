#pragma once
// The rich-text editors window: one page per text (a report's rich-text elements before a run,
// or one text in each language), each on the kit's rich editor, which the main window's format
// tool bar formats while the window is open. Texts are Qt rich text; a text in RTF, which this
// program does not read, opens as its plain characters with a notice.
#include <QDialog>
#include <QList>
#include <utility>

class QLabel;
class QTabWidget;

namespace kv {

class TkvRichEdit;

class TfrmRtfEditors : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRtfEditors(QWidget* AParent = nullptr);
    ~TfrmRtfEditors() override;

    // The texts by name (the element's name, a language's name), in page order.
    void SetTexts(const QList<std::pair<QString, QString>>& ATexts);
    QList<std::pair<QString, QString>> Texts() const;
    TkvRichEdit* Editor(int AIndex) const;
    QTabWidget* Pages() const { return m_pages; }
    QLabel* Notice() const { return m_notice; }

    // Whether a stored text is RTF (read as plain text here).
    static bool IsRtf(const QString& AText);

private:
    QTabWidget* m_pages;
    QLabel* m_notice;
    QList<TkvRichEdit*> m_editors;
};

// One report text in every active language: a page per language.
class TfrmRtfMultiLangEditor : public TfrmRtfEditors {
    Q_OBJECT
public:
    explicit TfrmRtfMultiLangEditor(QWidget* AParent = nullptr);
    // Texts by language id, captions as the language codes.
    void SetLanguageTexts(const QList<std::pair<int, QString>>& ATexts, const QStringList& ACaptions);
    QList<std::pair<int, QString>> LanguageTexts() const;

private:
    QList<int> m_languages;
};

} // namespace kv
