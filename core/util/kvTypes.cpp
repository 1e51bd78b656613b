/*
 * Implements the text list, the 64-bit integer list and the smaller shared types. The text list
 * deletes the objects attached to its lines, while the integer list merely refers to its objects.
 * In the integer list, edits run between Changing and Changed, and BeginUpdate and EndUpdate fold
 * a series of them into one pair of events. Its sorted flag switches Add and IndexOf to the binary
 * search in Find, so the items have to be in order before the flag is set. Loading from a stream
 * goes through Add and therefore follows the current sorting and duplicate settings.
 */
#include "core/util/kvTypes.h"
#include <QDataStream>
#include <QFile>
#include <QtEndian>

namespace kv {

// ------------------------------------------------------------------ TkvStringList

TkvStringList::~TkvStringList() {
    // In a destructor the virtual call reaches this class's own Clear, so a derived class that
    // overrides Clear has to do its own cleanup in its own destructor.
    Clear();
}

void TkvStringList::CheckIndex(int AIndex) const {
    if (AIndex < 0 || AIndex >= Count())
        throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(AIndex));
}

int TkvStringList::AddObject(const QString& S, QObject* AObject) {
    m_items.push_back(Item{S, AObject});
    return Count() - 1;
}

void TkvStringList::Insert(int AIndex, const QString& S, QObject* AObject) {
    // An index equal to Count is allowed and appends the line.
    if (AIndex < 0 || AIndex > Count())
        throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(AIndex));
    m_items.insert(m_items.begin() + AIndex, Item{S, AObject});
}

void TkvStringList::Delete(int AIndex) {
    CheckIndex(AIndex);
    QObject* obj = m_items[AIndex].Obj;
    // The pointer is emptied before the object is deleted, so code running in the object's
    // destructor does not find a dying object in the list.
    m_items[AIndex].Obj = nullptr;
    delete obj;
    m_items.erase(m_items.begin() + AIndex);
}

QObject* TkvStringList::Extract(int AIndex) {
    CheckIndex(AIndex);
    QObject* obj = m_items[AIndex].Obj;
    // The line goes away with its pointer but the object lives on; from here the caller has to
    // free it.
    m_items.erase(m_items.begin() + AIndex);
    return obj;
}

void TkvStringList::Clear() {
    // The lines stay in place until the last object is gone, so Count does not change while the
    // destructors run.
    for (int i = Count() - 1; i >= 0; --i) {
        QObject* obj = m_items[i].Obj;
        m_items[i].Obj = nullptr;
        delete obj;
    }
    m_items.clear();
}

QString TkvStringList::Get(int AIndex) const {
    CheckIndex(AIndex);
    return m_items[AIndex].S;
}

void TkvStringList::Put(int AIndex, const QString& S) {
    CheckIndex(AIndex);
    m_items[AIndex].S = S;
}

QObject* TkvStringList::GetObject(int AIndex) const {
    CheckIndex(AIndex);
    return m_items[AIndex].Obj;
}

void TkvStringList::PutObject(int AIndex, QObject* AObject) {
    CheckIndex(AIndex);
    m_items[AIndex].Obj = AObject;
}

int TkvStringList::IndexOf(const QString& S) const {
    for (int i = 0; i < Count(); ++i)
        if (m_items[i].S.compare(S, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// Passing nullptr finds the first line that has no object.
int TkvStringList::IndexOfObject(const QObject* AObject) const {
    for (int i = 0; i < Count(); ++i)
        if (m_items[i].Obj == AObject) return i;
    return -1;
}

QString TkvStringList::GetName(int AIndex) const {
    const QString s = Get(AIndex);
    const int p = s.indexOf(QLatin1Char('='));
    return p < 0 ? QString() : s.left(p);
}

int TkvStringList::IndexOfName(const QString& AName) const {
    for (int i = 0; i < Count(); ++i) {
        const QString& s = m_items[i].S;
        const int p = s.indexOf(QLatin1Char('='));
        // Lines without "=" are skipped, and the first match wins when a name occurs twice.
        if (p >= 0 && QStringView(s).left(p).compare(AName, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

QString TkvStringList::GetValue(const QString& AName) const {
    const int i = IndexOfName(AName);
    if (i < 0) return QString();
    const QString& s = m_items[i].S;
    // The value starts after the first "=", so the line "a=b=c" gives "b=c" for the name "a".
    return s.mid(s.indexOf(QLatin1Char('=')) + 1);
}

QStringList TkvStringList::Strings() const {
    QStringList r;
    r.reserve(Count());
    for (const Item& it : m_items)
        r.append(it.S);
    return r;
}

QString TkvStringList::GetText() const {
    QString r;
    for (const Item& it : m_items) {
        r += it.S;
        r += QLatin1Char('\n');
    }
    return r;
}

// ------------------------------------------------------------------ TkvIntList

namespace {
const QString kListIndexError = QStringLiteral("List index Error");
}

TkvIntList::~TkvIntList() {
    // No notification while the storage is released.
    OnChange = nullptr;
    OnChanging = nullptr;
}

// The limit is the item count, not the size of the vector, because the slots behind m_count are
// spare capacity.
void TkvIntList::CheckIndex(int AIndex) const {
    if (AIndex < 0 || AIndex >= m_count) throw EStringListError(kListIndexError);
}

void TkvIntList::Changed() {
    if (m_updateCount == 0 && OnChange) OnChange(this);
}

void TkvIntList::Changing() {
    if (m_updateCount == 0 && OnChanging) OnChanging(this);
}

void TkvIntList::BeginUpdate() {
    // The event has to come before the counter goes up, as Changing is silent while the counter is
    // above zero. Nested calls only count.
    if (m_updateCount == 0) Changing();
    ++m_updateCount;
}

void TkvIntList::EndUpdate() {
    // A call without a matching BeginUpdate is ignored, which keeps the counter from going
    // negative.
    if (m_updateCount <= 0) return;
    --m_updateCount;
    if (m_updateCount == 0) Changed();
}

// Adds spare slots by the current capacity: from empty it runs 4, 8, 12, 28, 44, 60, 76 and then
// grows by a quarter, to 95.
void TkvIntList::Grow() {
    const int cap = Capacity();
    int delta;
    if (cap > 64)
        delta = cap / 4;
    else if (cap > 8)
        delta = 16;
    else
        delta = 4;
    m_items.resize(static_cast<size_t>(cap + delta));
}

// The index is not checked here; callers pass 0 to m_count, and in a sorted list the position that
// Find gave.
void TkvIntList::InsertItem(int AIndex, qint64 AValue) {
    Changing();
    if (m_count == Capacity()) Grow();
    // Moves from the end backwards, so each item is copied before its slot is overwritten.
    for (int i = m_count; i > AIndex; --i)
        m_items[i] = m_items[i - 1];
    m_items[AIndex] = Item{AValue, nullptr};
    ++m_count;
    Changed();
}

// Duplicate handling applies to a sorted list only; an unsorted one appends every value. The
// result is the index of the value in the list.
int TkvIntList::Add(qint64 AValue) {
    int index;
    if (!m_sorted) {
        index = m_count;
    } else if (Find(AValue, index)) {
        switch (m_duplicates) {
        case dupIgnore:
            // The existing item's index is returned and nothing changes, so no event is raised.
            return index;
        case dupError:
            throw EStringListError(QStringLiteral("Cannot add integer because it already exists"));
        case dupAccept:
            // Find has given the position of the first equal value, so the new one goes in front
            // of its equals.
            break;
        }
    }
    InsertItem(index, AValue);
    return index;
}

// Outside BeginUpdate a new value raises two pairs of events, one for the value and one for the
// object. When Add ignores a duplicate, the object is attached to the item already there.
int TkvIntList::AddObject(qint64 AValue, QObject* AObject) {
    const int index = Add(AValue);
    PutObject(index, AObject);
    return index;
}

// Binary search that needs ascending values. AIndex is set even without a match, to the place
// where the value belongs: in 10, 20, 30 a search for 25 returns false with index 2.
bool TkvIntList::Find(qint64 AValue, int& AIndex) const {
    bool result = false;
    int L = 0;
    int H = m_count - 1;
    while (L <= H) {
        const int I = (L + H) / 2;
        if (m_items[I].Value < AValue) {
            L = I + 1;
        } else {
            H = I - 1;
            if (m_items[I].Value == AValue) {
                result = true;
                if (m_duplicates != dupAccept) L = I;
            }
        }
    }
    AIndex = L;
    return result;
}

int TkvIntList::IndexOf(qint64 AValue) const {
    if (!m_sorted) {
        for (int i = 0; i < m_count; ++i)
            if (m_items[i].Value == AValue) return i;
        return -1;
    }
    int index;
    return Find(AValue, index) ? index : -1;
}

qint64 TkvIntList::Get(int AIndex) const {
    CheckIndex(AIndex);
    return m_items[AIndex].Value;
}

QObject* TkvIntList::GetObject(int AIndex) const {
    CheckIndex(AIndex);
    return m_items[AIndex].Obj;
}

void TkvIntList::PutObject(int AIndex, QObject* AObject) {
    CheckIndex(AIndex);
    Changing();
    m_items[AIndex].Obj = AObject;
    Changed();
}

void TkvIntList::Delete(int AIndex) {
    CheckIndex(AIndex);
    Changing();
    for (int i = AIndex; i < m_count - 1; ++i)
        m_items[i] = m_items[i + 1];
    --m_count;
    // The slot left over at the end is reset so that it keeps no stale object reference; the
    // capacity stays as it was.
    m_items[m_count] = Item{};
    Changed();
}

void TkvIntList::Clear() {
    // An empty list raises no events and keeps its spare capacity.
    if (m_count == 0) return;
    Changing();
    m_count = 0;
    m_items.clear();
    m_items.shrink_to_fit();
    Changed();
}

void TkvIntList::SetSorted(bool AValue) {
    if (AValue == m_sorted) return;
    // The sort has to run before the flag is set, because CustomSort does nothing on a list marked
    // as sorted. Switching the flag off leaves the order as it is.
    if (AValue) Sort();
    m_sorted = AValue;
}

void TkvIntList::Sort() {
    CustomSort([](TkvIntList* AList, int AIndex1, int AIndex2) {
        const qint64 a = AList->m_items[AIndex1].Value;
        const qint64 b = AList->m_items[AIndex2].Value;
        // Compared instead of subtracted, since the difference of two 64-bit values can overflow
        // and would not fit the int result.
        return a < b ? -1 : (a > b ? 1 : 0);
    });
}

void TkvIntList::CustomSort(const TCompare& ACompare) {
    // A sorted list is left alone, because any other order would break the binary search in Find.
    if (m_sorted || m_count < 2 || !ACompare) return;
    Changing();
    QuickSort(0, m_count - 1, ACompare);
    Changed();
}

void TkvIntList::ExchangeItems(int AIndex1, int AIndex2) {
    std::swap(m_items[AIndex1], m_items[AIndex2]);
}

// Orders the part L to R in place, recursing into the left part and looping over the right one.
// Equal items may change their order. ACompare has to give 0 for an item against itself, as that
// stops both scans at the pivot.
void TkvIntList::QuickSort(int L, int R, const TCompare& ACompare) {
    int I;
    do {
        I = L;
        int J = R;
        int P = (L + R) / 2;
        do {
            while (ACompare(this, I, P) < 0)
                ++I;
            while (ACompare(this, J, P) > 0)
                --J;
            if (I <= J) {
                ExchangeItems(I, J);
                // The comparison works on indexes, so P has to follow the pivot when the exchange
                // moves it. With 3, 1, 2 the pivot 1 moves from index 1 to 0, and P becomes 0.
                if (P == I)
                    P = J;
                else if (P == J)
                    P = I;
                ++I;
                --J;
            }
        } while (I <= J);
        if (L < J) QuickSort(L, J, ACompare);
        L = I;
    } while (I < R);
}

// Writes a 32-bit count and then 8 bytes for each value, all little-endian, so three values take
// 28 bytes. Attached objects are not written.
void TkvIntList::SaveToStream(QIODevice& AStream) const {
    QByteArray buf;
    buf.resize(4 + 8 * static_cast<qsizetype>(m_count));
    char* p = buf.data();
    qToLittleEndian<qint32>(m_count, p);
    for (int i = 0; i < m_count; ++i)
        qToLittleEndian<qint64>(m_items[i].Value, p + 4 + 8 * i);
    if (AStream.write(buf) != buf.size()) throw Exception(QStringLiteral("Stream write error"));
}

void TkvIntList::SaveToFile(const QString& AFileName) {
    QFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFOpenError(QStringLiteral("Cannot create file \"%1\". %2").arg(AFileName, f.errorString()));
    SaveToStream(f);
}

void TkvIntList::LoadFromFile(const QString& AFileName) {
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(AFileName, f.errorString()));
    // Reached only once the file is open, so a file that cannot be opened leaves the list's
    // contents untouched.
    LoadFromStream(f);
}

// The old contents are dropped first, and a stream that ends early raises the error with the
// values read so far still in the list. A negative count reads nothing.
void TkvIntList::LoadFromStream(QIODevice& AStream) {
    Clear();
    char head[4];
    if (AStream.read(head, 4) != 4) throw EReadError();
    const qint32 count = qFromLittleEndian<qint32>(head);
    for (qint32 i = 0; i < count; ++i) {
        char v[8];
        if (AStream.read(v, 8) != 8) throw EReadError();
        // A sorted list that ignores duplicates can end up with fewer items than the count in the
        // stream. Each added value raises its own events unless the caller has called BeginUpdate.
        Add(qFromLittleEndian<qint64>(v));
    }
}

// ------------------------------------------------------------------ TkvFontSettings

TkvFontSettings* FontSettings() {
    static std::unique_ptr<TkvFontSettings> instance;
    if (!instance) instance = std::make_unique<TkvFontSettings>();
    // The static keeps ownership, so callers must not delete the pointer.
    return instance.get();
}

// ------------------------------------------------------------------ TkvStatementList

namespace {
const QString kStmtMarker = QStringLiteral("/*STMT*/");
}

QString TkvStatementList::Get(int AIndex) const {
    if (AIndex < 0 || AIndex >= Count())
        throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(AIndex));
    return m_list.at(AIndex);
}

QString TkvStatementList::GetText() const {
    return m_list.join(kStmtMarker);
}

void TkvStatementList::SetText(const QString& AText) {
    m_list.clear();
    qsizetype from = 0;
    for (;;) {
        const qsizetype p = AText.indexOf(kStmtMarker, from);
        // Without a further marker the part runs to the end of the text, so the last statement is
        // added before the loop ends. Parts of blanks alone, as between two adjacent markers, are
        // dropped.
        const QString part = (p < 0 ? AText.mid(from) : AText.mid(from, p - from)).trimmed();
        if (!part.isEmpty()) m_list.append(part);
        if (p < 0) break;
        from = p + kStmtMarker.size();
    }
}

// ------------------------------------------------------------------ TkvLangTextLog

TkvLangTextLogItem* TkvLangTextLog::Add() {
    // Each item is allocated separately, so pointers returned earlier stay valid when the vector
    // grows.
    m_items.push_back(std::make_unique<TkvLangTextLogItem>());
    return m_items.back().get();
}

TkvLangTextLogItem* TkvLangTextLog::Item(int AIndex) const {
    if (AIndex < 0 || AIndex >= Count())
        throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(AIndex));
    return m_items[AIndex].get();
}

} // namespace kv
