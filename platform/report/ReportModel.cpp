/*
 * Builds and searches the object tree of a layout. Ownership follows the QObject parents: a report
 * owns its bands and groups, a group its two bands, a band its elements, and a sub-report element
 * its inner report. Bands and elements are looked up among the children at each call, whereas
 * groups are also listed in m_groups, which addGroup and removeGroup keep in step.
 */
#include "platform/report/ReportModel.h"

#include <QMetaEnum>

namespace kvreport {
namespace {

// The names come from the enumerators, so renaming one changes the layout file. GroupHeader gives
// "groupHeader"; a value without a key gives an empty string, hence the test before s[0].
template <typename E> QString enumName(E value) {
    const char* key = QMetaEnum::fromType<E>().valueToKey(int(value));
    QString s = QString::fromLatin1(key);
    if (!s.isEmpty()) s[0] = s[0].toLower();
    return s;
}

template <typename E> std::optional<E> enumFromName(const QString& name) {
    const QMetaEnum meta = QMetaEnum::fromType<E>();
    for (int i = 0; i < meta.keyCount(); ++i) {
        if (name.compare(QLatin1String(meta.key(i)), Qt::CaseInsensitive) == 0) return E(meta.value(i));
    }
    return std::nullopt;
}

} // namespace

// The values set here are the defaults the layout writer compares with and leaves out. Changing
// one changes how saved layouts that omit it are read.
Element::Element(Kind kind, const QString& name, QObject* parent) : QObject(parent), m_kind(kind) {
    setObjectName(name);
    Font.setFamily(QStringLiteral("Sans Serif"));
    Font.setPointSizeF(10);
    if (kind == Kind::Memo || kind == Kind::RichText) WordWrap = true;
    if (kind == Kind::Line) Height = 0;
}

Element::~Element() = default;

QString Element::kindName(Kind kind) {
    return enumName(kind).toLower();
}

std::optional<Element::Kind> Element::kindFromName(const QString& name) {
    return enumFromName<Kind>(name);
}

bool Element::isText() const {
    switch (m_kind) {
    case Kind::Label:
    case Kind::Memo:
    case Kind::RichText:
    case Kind::Field:
    case Kind::Expression:
    case Kind::System:
        return true;
    default:
        return false;
    }
}

void Element::setSubReport(Report* report) {
    // Without this test, setting the same report again would delete it and keep a dangling
    // pointer.
    if (m_sub == report) return;
    delete m_sub;
    m_sub = report;
    if (m_sub) m_sub->setParent(this);
}

Band::Band(Kind kind, QObject* parent) : QObject(parent), m_kind(kind) {
    setObjectName(kindName(kind));
    if (kind == Kind::Detail) Height = 6;
}

QString Band::kindName(Kind kind) {
    return enumName(kind);
}

std::optional<Band::Kind> Band::kindFromName(const QString& name) {
    return enumFromName<Kind>(name);
}

QList<Element*> Band::elements() const {
    return findChildren<Element*>(QString(), Qt::FindDirectChildrenOnly);
}

Element* Band::addElement(Element::Kind kind, const QString& name) {
    auto* e = new Element(kind, name, this);
    // A sub-report element has an inner report from the start, which the layout reader fills
    // without testing for null.
    if (kind == Element::Kind::SubReport) e->setSubReport(new Report);
    return e;
}

Group::Group(const QString& name, QObject* parent)
    : QObject(parent), m_header(new Band(Band::Kind::GroupHeader, this)),
      m_footer(new Band(Band::Kind::GroupFooter, this)) {
    setObjectName(name);
}

Report::Report(QObject* parent) : QObject(parent) {}

QString Report::paperSizeName() const {
    return QPageSize::key(PaperSize);
}

// Case does not matter, and an unknown key leaves the paper size as it was.
void Report::setPaperSizeName(const QString& key) {
    for (int id = 0; id <= int(QPageSize::LastPageSize); ++id) {
        if (QPageSize::key(QPageSize::PageSizeId(id)).compare(key, Qt::CaseInsensitive) == 0) {
            PaperSize = QPageSize::PageSizeId(id);
            return;
        }
    }
}

Band* Report::findBand(Band::Kind kind) const {
    // Direct children only: a group's bands are children of the group and are not found here.
    for (Band* b : findChildren<Band*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (b->kind() == kind) return b;
    }
    return nullptr;
}

Band* Report::band(Band::Kind kind) {
    if (Band* b = findBand(kind)) return b;
    return new Band(kind, this);
}

QList<Band*> Report::bands() const {
    QList<Band*> out;
    auto add = [&](Band::Kind k) {
        if (Band* b = findBand(k)) out << b;
    };
    add(Band::Kind::PageHeader);
    add(Band::Kind::Title);
    for (Group* g : m_groups)
        out << g->header();
    add(Band::Kind::Detail);
    // Footers run in reverse so that groups nest: with A outside B, the order is header A, header
    // B, detail, footer B, footer A.
    for (auto it = m_groups.rbegin(); it != m_groups.rend(); ++it)
        out << (*it)->footer();
    add(Band::Kind::Summary);
    add(Band::Kind::PageFooter);
    return out;
}

Group* Report::addGroup(const QString& name) {
    auto* g = new Group(name, this);
    m_groups << g;
    return g;
}

void Report::removeGroup(Group* group) {
    // A null pointer or another report's group is not in the list and so is not deleted.
    if (m_groups.removeOne(group)) delete group;
}

QList<Element*> Report::allElements() const {
    QList<Element*> out;
    for (Band* b : bands()) {
        for (Element* e : b->elements()) {
            out << e;
            if (e->subReport()) out << e->subReport()->allElements();
        }
    }
    return out;
}

Element* Report::findElement(const QString& name) const {
    // Names may repeat, also across sub-reports; the first in layout order wins.
    for (Element* e : allElements()) {
        if (e->objectName().compare(name, Qt::CaseInsensitive) == 0) return e;
    }
    return nullptr;
}

QSizeF Report::paperSizeMM() const {
    const QSizeF s = QPageSize(PaperSize).size(QPageSize::Millimeter);
    return Landscape ? s.transposed() : s;
}

} // namespace kvreport
