#pragma once
// What a module package (a shared library) exports to be loaded as a module:
//   extern "C" void kvGetPackageInfo(kv::TkvPackageInfo* AInfo);   fills the record
//   extern "C" QObject* kvGetPackageInterface();                     the module object, which
//                                                                    answers IkvActionNotify and
//                                                                    IkvPackageInterface
#include <QString>
#include <QtGlobal>

class QObject;

namespace kv {

// A short string of at most 4 characters: a length byte and 4 character bytes.
#pragma pack(push, 1)
struct TkvShortString4 {
    quint8 Length = 0;
    char Chars[4] = {};

    QString ToString() const { return QString::fromLatin1(Chars, qMin<int>(Length, 4)); }
};

// 15 bytes, no padding.
struct TkvPackageInfo {
    TkvShortString4 VerID;          // the package's row of _Versions
    TkvShortString4 PackageVersion; // the value that row must hold
    TkvShortString4 CoreVersion;    // the framework version the package was built for
};
#pragma pack(pop)
static_assert(sizeof(TkvPackageInfo) == 15, "the package information record has 15 bytes");

inline constexpr const char* kvGetPackageInfoName = "kvGetPackageInfo";
inline constexpr const char* kvGetPackageInterfaceName = "kvGetPackageInterface";
using TkvGetPackageInfo = void (*)(TkvPackageInfo* AInfo);
using TkvGetPackageInterface = QObject* (*)();

} // namespace kv
