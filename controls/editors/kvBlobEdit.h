#pragma once
// The blob editor: a closed editor showing the first line of a text blob (or a picture
// mark), whose drop-down button opens a pop-up memo (or the picture). The default editor of
// blob fields, and of memo fields in single grids.
#include "controls/editors/kvEdit.h"

class QLineEdit;
class QPlainTextEdit;

namespace kv {

class TkvDropDown;

class TkvBlobEditProperties : public TkvCustomEditProperties {
    Q_OBJECT
    Q_PROPERTY(TkvBlobEditKind BlobEditKind MEMBER BlobEditKind NOTIFY PropertiesChanged)
    Q_PROPERTY(int PopupWidth MEMBER PopupWidth NOTIFY PropertiesChanged)
    Q_PROPERTY(int PopupHeight MEMBER PopupHeight NOTIFY PropertiesChanged)
    Q_PROPERTY(bool MemoWordWrap MEMBER MemoWordWrap NOTIFY PropertiesChanged)

public:
    enum TkvBlobEditKind { bekAuto, bekMemo, bekPict };
    Q_ENUM(TkvBlobEditKind)
    Q_INVOKABLE explicit TkvBlobEditProperties(QObject* AParent = nullptr);
    TkvBlobEditKind BlobEditKind = bekAuto;
    int PopupWidth = 300;
    int PopupHeight = 200;
    bool MemoWordWrap = true;
    // Whether AValue shows as a picture (bekPict, or bekAuto with picture bytes).
    bool IsPicture(const QVariant& AValue) const;
    QString DisplayText(const QVariant& AValue, bool AFocused) const override;
};

class TkvCustomBlobEdit : public TkvCustomEdit {
    Q_OBJECT
public:
    explicit TkvCustomBlobEdit(QWidget* AParent = nullptr);
    // Opens the pop-up; its memo while open (nullptr for pictures or when closed).
    void DropDown();
    QPlainTextEdit* PopupMemo() const { return m_memo; }
    bool IsDroppedDown() const;
    // Closes the pop-up, taking the memo's text when AAccept.
    void CloseUp(bool AAccept);

protected:
    void ButtonClicked(int AIndex) override;
    bool InnerKeyPress(QKeyEvent* AEvent) override;
    void SetInnerReadOnly(bool) override;
    bool ReadDisplay(QVariant& AValue, QString& AError) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    TkvDropDown* m_popup = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    bool m_accepting = false;
};

class TkvBlobEdit : public TkvCustomBlobEdit {
    Q_OBJECT
public:
    explicit TkvBlobEdit(QWidget* AParent = nullptr) : TkvCustomBlobEdit(AParent) {}
};

class TkvDBBlobEdit : public TkvCustomBlobEdit {
    Q_OBJECT
public:
    explicit TkvDBBlobEdit(QWidget* AParent = nullptr) : TkvCustomBlobEdit(AParent) {}
};

} // namespace kv
