#pragma once
// Command-line parameters. The command line is a list of items
// "name:value"; the first item is the program path.
#include "core/util/kvProperties.h"
#include <memory>
#include <QString>
#include <QStringList>

namespace kv {

// The general parser: every item after the first is offered to HandleParam; the items it does
// not take are kept in Params (values as string Variants).
class TkvExeParams {
public:
    TkvExeParams();
    TkvExeParams(const TkvExeParams&) = delete;
    TkvExeParams& operator=(const TkvExeParams&) = delete;
    virtual ~TkvExeParams();

    // Virtual constructor: a new object of the same class; the caller owns it.
    virtual std::unique_ptr<TkvExeParams> NewInstance() const;
    // Base: the bag's Assign.
    virtual void Assign(const TkvExeParams* ASource);
    // Base: True.
    virtual bool HasParams() const;

    // Parses the process's command line (the arguments of the running QCoreApplication, the
    // program path first); the result is HasParams.
    bool ParseCommandLine();
    // Parses a list of arguments as the system gave them (the first is the program path).
    bool ParseArguments(const QStringList& AArguments);
    // Parses a text laid out like a command line (the first item is the program path).
    bool ParseText(const QString& AText);

    // The number of items after the first.
    int ItemCount() const;
    // The AIndex-th item after the first (1-based); empty for AIndex <= 0 or beyond the last.
    QString GetItem(int AIndex) const;
    // At the first ":": AName = the trimmed text before it, AValue = the text after it (not
    // trimmed); without ":": AName = the whole item (not trimmed), AValue empty.
    static void SplitItem(const QString& AItem, QString& AName, QString& AValue);
    // The platform's argument rule: the items of a command-line text, the program path first.
    // Splitting stops at the end of the text, at a NUL character or at an empty item.
    static QStringList SplitCommandLine(const QString& AText);

    // The items not taken by HandleParam.
    TkvParams* Params() { return &m_params; }
    const TkvParams* Params() const { return &m_params; }
    // The text last parsed.
    QString CommandLine;

protected:
    // True: not taken, keep the item in the bag (the base class keeps everything).
    virtual bool HandleParam(const QString& AName, const QString& AValue);

private:
    bool ParseItems();
    TkvParams m_params;
    QStringList m_items; // all items, the program path first
};

// The framework's five parameters: User, Action, DbId, DomainLogin and Lang (names compared
// ignoring case; a later item of the same name overwrites an earlier one).
class TkvCoreExeParams : public TkvExeParams {
public:
    QString User;
    QString Action;
    int DbId = -1;
    bool DomainLogin = false;
    int Lang = 0;

    std::unique_ptr<TkvExeParams> NewInstance() const override;
    // From a TkvCoreExeParams: DbId, Action, User, DomainLogin and Lang; then the bag copy.
    void Assign(const TkvExeParams* ASource) override;
    // User or Action not empty, DomainLogin, or Lang > 0 (a DbId alone does not count).
    bool HasParams() const override;

protected:
    bool HandleParam(const QString& AName, const QString& AValue) override;
    // Whether the logon is a domain logon (TkvDomainInfo.IsSupported and IsDomainLogon).
    virtual bool IsDomainLogonAvailable() const;
};

} // namespace kv
