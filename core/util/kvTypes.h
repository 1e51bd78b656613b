#pragma once
// The framework's base types. Variant conventions: an invalid QVariant is Unassigned, a QVariant holding
// std::nullptr_t is Null, QVariant(QString()) is the empty string. Also: the interface base and
// casts, the comparable method reference, and the framework lists and base types.
// The framework's base object type is QObject here: objects that travel as "any object" (a notification's
// parameter, an object attached to a TkvStringList line) are QObjects.
#include "platform/common/Exception.h"
#include "platform/common/Variants.h"
#include <cstring>
#include <functional>
#include <memory>
#include <QIODevice>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <typeinfo>
#include <utility>
#include <vector>

namespace kv {

inline QVariant Unassigned() {
    return QVariant();
}
inline QVariant Null() {
    return kvp::nullVariant();
}

inline bool VarIsEmpty(const QVariant& v) {
    return !v.isValid();
}
inline bool VarIsNull(const QVariant& v) {
    return kvp::isNullVariant(v);
}
inline bool VarIsClear(const QVariant& v) {
    return kvp::hasNoValue(v);
}
// Unassigned, Null or an empty string: what the literal routines write as NULL.
inline bool VarIsBlank(const QVariant& v) {
    return VarIsClear(v) || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

using Exception = kvp::Exception;

// ---------------------------------------------------------------------------
// Interfaces are abstract classes deriving from
// IInterface; there is no reference counting behind them (owners are documented per interface). A query for
// a second interface is a dynamic_cast: Supports answers nullptr, IntfCast raises the platform's
// interface-cast error.
class IInterface {
public:
    virtual ~IInterface() = default;
};

// The platform's interface-cast error (Delphi's EIntfCastError, "Interface not supported").
class EIntfCastError : public Exception {
public:
    EIntfCastError() : Exception(QStringLiteral("Interface not supported")) {}
};

// AObject as interface To, or nullptr (nil in, nil out).
template <class To, class From> To* Supports(From* AObject) {
    return AObject ? dynamic_cast<To*>(AObject) : nullptr;
}
// AObject as interface To; nil gives nil (Delphi's `as` on nil), an object that does not support
// To raises EIntfCastError.
template <class To, class From> To* IntfCast(From* AObject) {
    if (!AObject) return nullptr;
    To* r = dynamic_cast<To*>(AObject);
    if (!r) throw EIntfCastError();
    return r;
}

// ---------------------------------------------------------------------------
// A method reference that can be compared, standing in for Delphi's `procedure of object`
// (code + data). Made from an object and a member function it compares equal to another made from
// the same object and member; made from a key and a callable it compares equal by key.
template <class Sig> class Method;
template <class R, class... A> class Method<R(A...)> {
public:
    Method() = default;
    template <class C, class M>
    Method(C* AObject, M C::*AMember) : m_data(AObject), m_type(&typeid(AMember)) {
        static_assert(sizeof(AMember) <= sizeof(m_code), "member pointer too large");
        std::memcpy(m_code, &AMember, sizeof(AMember));
        m_fn = [AObject, AMember](A... args) -> R { return (AObject->*AMember)(std::forward<A>(args)...); };
    }
    template <class F>
    Method(const void* AKey, F&& AFn) : m_data(AKey), m_type(&typeid(void)), m_fn(std::forward<F>(AFn)) {}

    explicit operator bool() const { return static_cast<bool>(m_fn); }
    R operator()(A... args) const { return m_fn(std::forward<A>(args)...); }
    const void* Data() const { return m_data; }
    bool operator==(const Method& o) const {
        return m_data == o.m_data && m_type == o.m_type &&
               std::memcmp(m_code, o.m_code, sizeof(m_code)) == 0 &&
               static_cast<bool>(m_fn) == static_cast<bool>(o.m_fn);
    }
    bool operator!=(const Method& o) const { return !(*this == o); }

private:
    const void* m_data = nullptr;
    const std::type_info* m_type = nullptr;
    unsigned char m_code[2 * sizeof(void*)] = {};
    std::function<R(A...)> m_fn;
};

// ===========================================================================================
// Framework lists and base types.
// ===========================================================================================

// The string list's and the integer list's errors (Delphi's EStringListError).
class EStringListError : public Exception {
public:
    explicit EStringListError(const QString& AMessage) : Exception(AMessage) {}
};
// A stream that ended before the bytes asked for (Delphi's EReadError "Stream read error").
class EReadError : public Exception {
public:
    EReadError() : Exception(QStringLiteral("Stream read error")) {}
};
// A file that could not be opened or created.
class EFOpenError : public Exception {
public:
    explicit EFOpenError(const QString& AMessage) : Exception(AMessage) {}
};

// Interface support without reference-counted lifetime: the object is owned and freed as an
// object; interface references to it must not outlive the owner.
class TkvInterfacedObject : public virtual IInterface {
public:
    // QueryInterface: true (S_OK) and AObj set when this object answers T, else false
    // (E_NOINTERFACE) and AObj nil.
    template <class T> bool QueryInterface(T*& AObj) {
        AObj = dynamic_cast<T*>(this);
        return AObj != nullptr;
    }
    int _AddRef() { return -1; }
    int _Release() { return -1; }
};

// The framework's string list: lines with attached objects that the list owns. Names compare
// ignoring case (the platform list's default). Clear frees the attached objects from the last to
// the first; Delete frees the object of its line; destruction frees all.
class TkvStringList {
public:
    TkvStringList() = default;
    TkvStringList(const TkvStringList&) = delete;
    TkvStringList& operator=(const TkvStringList&) = delete;
    virtual ~TkvStringList();

    int Count() const { return static_cast<int>(m_items.size()); }
    int Add(const QString& S) { return AddObject(S, nullptr); }
    // Appends a line; the list takes ownership of AObject.
    int AddObject(const QString& S, QObject* AObject);
    void Insert(int AIndex, const QString& S, QObject* AObject = nullptr);
    // Frees the line's object, then removes the line.
    void Delete(int AIndex);
    // Removes the line without freeing its object and hands the object to the caller.
    QObject* Extract(int AIndex);
    virtual void Clear();

    QString Get(int AIndex) const;
    QString operator[](int AIndex) const { return Get(AIndex); }
    void Put(int AIndex, const QString& S);
    QObject* GetObject(int AIndex) const;
    // Attaches AObject (owned from now on); the object attached before is not freed (as the
    // platform list does).
    void PutObject(int AIndex, QObject* AObject);

    int IndexOf(const QString& S) const;
    int IndexOfObject(const QObject* AObject) const;
    // Lines of the form name=value.
    int IndexOfName(const QString& AName) const;
    QString GetName(int AIndex) const;
    QString GetValue(const QString& AName) const;
    QStringList Strings() const;
    // The lines joined by line breaks (each followed by one).
    QString GetText() const;

private:
    void CheckIndex(int AIndex) const;
    struct Item {
        QString S;
        QObject* Obj = nullptr;
    };
    std::vector<Item> m_items;
};

// A list of 64-bit signed integers with attached object references (not owned), sorted or not,
// with the platform string list's duplicate handling.
class TkvIntList {
public:
    enum TDuplicates { dupIgnore, dupAccept, dupError };
    using TNotifyEvent = std::function<void(TkvIntList* ASender)>;
    // Returns -1, 0 or 1 for the items at the two indexes.
    using TCompare = std::function<int(TkvIntList* AList, int AIndex1, int AIndex2)>;

    TkvIntList() = default;
    TkvIntList(const TkvIntList&) = delete;
    TkvIntList& operator=(const TkvIntList&) = delete;
    virtual ~TkvIntList();

    int Add(qint64 AValue);
    virtual int AddObject(qint64 AValue, QObject* AObject);
    virtual bool Find(qint64 AValue, int& AIndex) const;
    int IndexOf(qint64 AValue) const;
    qint64 Get(int AIndex) const;
    qint64 operator[](int AIndex) const { return Get(AIndex); }
    QObject* GetObject(int AIndex) const;
    void PutObject(int AIndex, QObject* AObject);
    int GetCount() const { return m_count; }
    int Count() const { return m_count; }
    int Capacity() const { return static_cast<int>(m_items.size()); }
    void Delete(int AIndex);
    void Clear();
    virtual void Sort();
    virtual void CustomSort(const TCompare& ACompare);
    virtual void LoadFromFile(const QString& AFileName);
    virtual void LoadFromStream(QIODevice& AStream);
    virtual void SaveToFile(const QString& AFileName);
    void SaveToStream(QIODevice& AStream) const;

    bool GetSorted() const { return m_sorted; }
    // Switching Sorted on sorts the list first.
    void SetSorted(bool AValue);
    TDuplicates GetDuplicates() const { return m_duplicates; }
    void SetDuplicates(TDuplicates AValue) { m_duplicates = AValue; }
    void BeginUpdate();
    void EndUpdate();

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    virtual void Changed();
    virtual void Changing();

private:
    struct Item {
        qint64 Value = 0;
        QObject* Obj = nullptr;
    };
    void CheckIndex(int AIndex) const;
    void InsertItem(int AIndex, qint64 AValue);
    void Grow();
    void QuickSort(int L, int R, const TCompare& ACompare);
    void ExchangeItems(int AIndex1, int AIndex2);

    int m_updateCount = 0;
    std::vector<Item> m_items; // capacity items
    int m_count = 0;
    bool m_sorted = false;
    TDuplicates m_duplicates = dupIgnore;
};

// Application-wide font settings; one instance per process (FontSettings).
class TkvFontSettings {
public:
    quint8 Charset = 238;
    int Size = 8;
    int CodePage = 0;
};
// The one TkvFontSettings, created on first use and freed at the end of the program.
TkvFontSettings* FontSettings();

// The SQL statements run before a query, kept as a text with "/*STMT*/" between statements.
class TkvStatementList {
public:
    int Count() const { return static_cast<int>(m_list.size()); }
    // The statement at AIndex; raises EStringListError outside 0 .. Count-1.
    QString Get(int AIndex) const;
    void Add(const QString& AStatement) { m_list.append(AStatement); }
    void Clear() { m_list.clear(); }
    const QStringList& Items() const { return m_list; }
    // The statements joined with "/*STMT*/" between them.
    QString GetText() const;
    // Clears, then adds every trimmed, non-empty part of AText between "/*STMT*/" markers.
    void SetText(const QString& AText);

private:
    QStringList m_list;
};

// One changed language text: the three texts of _LangText, each before and after the change
// (the before value is empty for a text that did not exist).
class TkvLangTextLogItem {
public:
    QString ObjectID;
    qint16 LangID = 0;
    QString OldShortcut;
    QString NewShortcut;
    QString OldShortText;
    QString NewShortText;
    QString OldLongText;
    QString NewLongText;
};

// The log of language-text changes that editors send to forms ("can_LangTextLog"); a QObject so
// that it travels as a notification's parameter. Owns its items.
class TkvLangTextLog : public QObject {
public:
    // Appends a new empty item and returns it (owned by the log).
    TkvLangTextLogItem* Add();
    int Count() const { return static_cast<int>(m_items.size()); }
    TkvLangTextLogItem* Item(int AIndex) const;

private:
    std::vector<std::unique_ptr<TkvLangTextLogItem>> m_items;
};

} // namespace kv
