#pragma once
// Property bags. Named Variant values under case-insensitive names, in insertion order.
// The bags are QObjects because the framework passes them where it passes any object (TObject is
// QObject here): a notification's parameter, a form's arguments.
#include "core/util/kvTypes.h"
#include <memory>
#include <QObject>
#include <QString>
#include <QVariant>
#include <vector>

namespace kv {

// One entry of a bag.
class TkvProperty {
public:
    QString Name;
    QVariant Value;
};

// A bag of Variant values. Names compare ignoring case; at most one entry per name is created by
// the bag's own operations. The bag never owns the objects stored with SetObject.
class TkvBaseProperties : public QObject {
public:
    TkvBaseProperties();
    ~TkvBaseProperties() override;

    // Virtual constructor: a new, empty bag of the same class; the caller owns it.
    virtual TkvBaseProperties* NewInstance() const;
    // For every entry of ASource in its order, SetValue(name, value); nil does nothing.
    virtual void Assign(const TkvBaseProperties* ASource);
    virtual bool Exists(const QString& AName) const;
    // No entries (TkvProperties: and no subscriptions).
    virtual bool IsEmpty() const;

    // The value of the first entry of that name (case ignored); Null when there is none.
    QVariant GetValue(const QString& AName) const;
    // Replaces the value of the first matching entry, else appends an entry named AName as given.
    void SetValue(const QString& AName, const QVariant& AValue);
    // The object stored by SetObject; nil for any other value (a number, a text, Null, ...).
    QObject* GetObject(const QString& AName) const;
    // Stores the object reference (nil is stored as the integer 0). On 64-bit the pointer does not
    // fit a 32-bit integer Variant; it is kept as a QObject* Variant instead.
    void SetObject(const QString& AName, QObject* AObject);

    int Count() const { return static_cast<int>(m_items.size()); }
    // The name of the entry at AIndex (insertion order); empty outside 0 .. Count-1.
    QString GetName(int AIndex) const;
    // Removes and frees all entries.
    void Clear();

protected:
    int IndexOfName(const QString& AName) const;

private:
    std::vector<std::unique_ptr<TkvProperty>> m_items;
};

// The handler of a bag event: a method of an object that takes the event's parameter.
using TkvPropertyEvent = Method<void(QObject*)>;

// A bag with named event subscriptions (form containers).
class TkvProperties : public TkvBaseProperties {
public:
    TkvProperties();
    ~TkvProperties() override;

    TkvBaseProperties* NewInstance() const override;
    // The inherited value copy, then, from a TkvProperties, Subscribe of every handler of every
    // event of the source, event by event in the source's order.
    void Assign(const TkvBaseProperties* ASource) override;
    bool IsEmpty() const override;

    // New event name: creates its handler list, returns the new name's position in the name list.
    // Same method already subscribed: changes nothing, returns that handler's position plus one.
    // Otherwise appends the handler and returns its position in the handler list.
    int Subscribe(const QString& AEvent, const TkvPropertyEvent& AHandler);
    // Removes the handler; an event left without handlers is removed. Unknown: nothing.
    void Unsubscribe(const QString& AEvent, const TkvPropertyEvent& AHandler);
    // Calls every handler of the event in subscription order; an exception stops the round and
    // reaches the caller. Unknown event: nothing.
    void FireEvent(const QString& AEvent, QObject* AParam);

    int EventCount() const { return static_cast<int>(m_events.size()); }
    QString EventName(int AIndex) const;
    // Handlers of an event (0 for an unknown event).
    int HandlerCount(const QString& AEvent) const;

private:
    struct EventEntry {
        QString Name;
        std::vector<TkvPropertyEvent> Handlers;
    };
    int IndexOfEvent(const QString& AEvent) const;
    std::vector<EventEntry> m_events;
};

// The arguments of a form, with the name of the form they are meant for. Framework-set keys begin
// and end with an underscore ("_FormName_", "_SysEditSheetOpened_").
class TkvParams : public TkvBaseProperties {
public:
    QString FormName;

    TkvBaseProperties* NewInstance() const override;
    // The inherited value copy, then FormName when the source is a TkvParams.
    void Assign(const TkvBaseProperties* ASource) override;
};

} // namespace kv
