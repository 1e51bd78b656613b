/*
 * Takes the logon's facts from one function, so that a supplied hook governs both the availability
 * check and the account name.
 */
#include "shell/kvDomainLogon.h"

#include "core/app/kvImpl_App.h"
#include "core/interfaces/kvCore_Interfaces.h"

namespace kv {

TkvDomainInfo::Facts CurrentDomainFacts() {
    // No application, another application class or an empty hook leads to the system's facts.
    auto* app = HasApp() ? dynamic_cast<TkvAppImpl*>(App()) : nullptr;
    return app && app->Hooks.DomainFacts ? app->Hooks.DomainFacts() : TkvDomainInfo::CurrentFacts();
}

bool DomainLogonAvailable() {
    return TkvDomainInfo::IsSupported() && TkvDomainInfo::IsDomainLogon(CurrentDomainFacts());
}

QString CurrentDomainUserName() {
    return TkvDomainInfo::DomainUserName(CurrentDomainFacts());
}

} // namespace kv
