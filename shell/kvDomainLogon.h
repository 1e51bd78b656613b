#pragma once
// Whether this logon is a domain logon and under which account, asked in one place for the login
// window and the command line: the application object's facts of the logon (which tests and
// other front ends may supply), else the system's.
#include "core/services/kvExeParams.h"
#include "core/util/kvDomainInfo.h"

namespace kv {

TkvDomainInfo::Facts CurrentDomainFacts();
bool DomainLogonAvailable();
// "DOMAIN\user" of the current logon; empty when there is none.
QString CurrentDomainUserName();

// The start-up's parameters: "DomainLogin" counts only on a domain logon.
class TkvShellExeParams : public TkvCoreExeParams {
public:
    bool IsDomainLogonAvailable() const override { return DomainLogonAvailable(); }
};

} // namespace kv
