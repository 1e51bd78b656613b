#pragma once
// Keys the database holds from its creation: built-in users, groups and rights.
#include <QString>

namespace kv {

// Fixed keys of the database.
inline const QString kvSysAdminID = QStringLiteral("58160267022211D7983200E0983F00A5");
// The designers' object group: the shared objects (forms, settings, public filters) belong to
// it, and its members design forms and choose owners.
inline const QString kvSystemObjectGroupID = QStringLiteral("3EDCC491435B4394B1F217E408E85519");
inline const QString kvRightNotForcedDomainLogin = QStringLiteral("A86EDBB4A0A94D37A81FF27FF5C79C44");
inline const QString kvRightEditDefaultSettings = QStringLiteral("4E9E4D784A3A40D794D4B345D54FE585");
inline const QString kvRightGridViews = QStringLiteral("9C7DBA75FE0E443F9824C317A871970B");
inline const QString kvRightFormFilter = QStringLiteral("58C1D3EEFBF5460188341FAFD37D3372");
inline const QString kvRightGridLayouts = QStringLiteral("055D51C577CC4C57B2AEBBC7A5B235F4");
inline const QString kvRightFormLayouts = QStringLiteral("4E3D7679CAFD45E7960D0FA328BB8B2F");

} // namespace kv
