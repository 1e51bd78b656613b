#pragma once
// The rich text editor: formatted text (bold, italic, underline, strike-out, bullets,
// alignment) whose value is the document as rich text (HTML); a plain text value is read as
// plain text. The format commands act on the selection, or on the typing format without one;
// the main window's format tool bar sends them to the focused rich editor.
#include "controls/editors/kvEdit.h"

class QTextEdit;

namespace kv {

class TkvRichEditProperties : public TkvCustomEditProperties {
    Q_OBJECT
    Q_PROPERTY(bool WordWrap MEMBER WordWrap NOTIFY PropertiesChanged)
    Q_PROPERTY(bool PlainText MEMBER PlainText NOTIFY PropertiesChanged)
    Q_PROPERTY(int MaxLength MEMBER MaxLength NOTIFY PropertiesChanged)

public:
    Q_INVOKABLE explicit TkvRichEditProperties(QObject* AParent = nullptr)
        : TkvCustomEditProperties(AParent) {}
    bool WordWrap = true;
    // The value is the plain text (formatting is not kept).
    bool PlainText = false;
    int MaxLength = 0;
    // Cells show the first line of the text without its formatting.
    QString DisplayText(const QVariant& AValue, bool AFocused) const override;
};

class TkvCustomRichEdit : public TkvCustomEdit {
    Q_OBJECT
public:
    enum class TkvRichCommand {
        Bold,
        Italic,
        Underline,
        StrikeOut,
        Bullets,
        AlignLeft,
        AlignCenter,
        AlignRight
    };

    explicit TkvCustomRichEdit(QWidget* AParent = nullptr);
    TkvRichEditProperties* RichProperties() const;
    QTextEdit* TextEdit() const;
    // Applies (toggles, for the character formats and bullets) a format command; refused while
    // the editor may not be modified.
    bool RunCommand(TkvRichCommand ACommand);
    // Whether the format at the cursor has it (the tool bar shows it pressed).
    bool CommandChecked(TkvRichCommand ACommand) const;
    // The editor holding AWidget (the focused widget), or nullptr.
    static TkvCustomRichEdit* FromFocus(QWidget* AWidget);

signals:
    // The format at the cursor changed (the tool bar follows it).
    void FormatChanged();

protected:
    void PropertiesChangedEvent() override;
    void UpdateDisplay() override;
    QString DisplayTextNow() const override;
    bool ReadDisplay(QVariant& AValue, QString& AError) override;
    QString InnerText() const override;
    void SetInnerText(const QString& AText) override;
    void SetInnerReadOnly(bool AReadOnly) override;
    bool InnerKeyPress(QKeyEvent* AEvent) override;
    void CutToClipboard() override;
    void CopyToClipboard() override;
    void PasteFromClipboard() override;

private:
    void UserEdited();
    QString m_shown; // the value last put into the editor
};

class TkvRichEdit : public TkvCustomRichEdit {
    Q_OBJECT
public:
    explicit TkvRichEdit(QWidget* AParent = nullptr) : TkvCustomRichEdit(AParent) {}
};

} // namespace kv
