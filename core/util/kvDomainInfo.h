#pragma once
// The domain information of the login.
#include <QString>

namespace kv {

// Linux stand-in for the Windows domain queries. The DNS domain is the host's
// resolver domain; the account is the logged-in user, written "DOMAIN\user".
// A logon counts as a domain logon only when the host is joined to a domain (a
// non-empty DNS domain and an SSSD, winbind or Kerberos host configuration
// present) and the account's domain is not the computer itself: an account
// named "DOMAIN\user" (winbind) or "user@realm" (SSSD), or one that the system
// knows but /etc/passwd does not list (a directory account shown without its
// domain), whose domain is the first label of the DNS domain in upper case.
class TkvDomainInfo {
public:
    TkvDomainInfo() = delete;
    static bool IsSupported() { return true; }
    static QString GetDnsDomainName();
    static QString GetDomainUserName();
    static bool IsDomainLogon();

    // The facts the answers are made of, and the decision itself (testable).
    struct Facts {
        QString computerName;      // short host name, upper case
        QString accountName;       // as the system gives it
        bool listedLocally = true; // found in /etc/passwd
        QString dnsDomain;
        bool joined = false; // SSSD, winbind or Kerberos host configuration present
    };
    static Facts CurrentFacts();
    static QString AccountDomain(const Facts& AFacts);
    static QString DomainUserName(const Facts& AFacts);
    static bool IsDomainLogon(const Facts& AFacts);
};

} // namespace kv
