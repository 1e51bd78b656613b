#pragma once
// The statements the form registry sends. Arguments are written as %0:s style positions and
// filled by kv::Format; texts are always passed as quoted SQL literals.
#include <QString>

namespace kv::formsql {

// Per form name one _Forms row with the user's rights (%0 user id, %1 language id).
inline const QString Forms = QStringLiteral(
    "SELECT FG.frmName,F.*,  (SELECT COUNT(*) FROM _RightObjects R INNER JOIN _FormView V ON "
    "V.frvID=R.rigObjectID  "
    "WHERE V.frv_frmID=F.frmID AND R.rigValid<>0 AND V.frvValid<>0 AND R.rig_obtID=27) AS ViewRigCount FROM  "
    "(SELECT frmName FROM _Forms INNER JOIN _ObjectGroup ON otgID=frm_otgID  WHERE frmValid<>0 AND "
    "(otgLevel>1 OR "
    "otgID=(SELECT TOP 1 sogID FROM _Organization)) GROUP BY frmName) FG CROSS APPLY(  SELECT TOP 1 "
    "F.frmID,F.frmType,F.frm_pkgID,F.frmExtInfo,L.lntShortText,R.rigID,R.NoRight,R.ReadOnly  FROM _Forms F   "
    " LEFT "
    "JOIN _LangText L ON lnt_lngID=%1:d AND lnt_obtID=3 AND F.frmID=L.lntObjectID    INNER JOIN _ObjectGroup "
    "ON "
    "otgID=frm_otgID    OUTER APPLY(      SELECT rigID,CONVERT(bit,CASE WHEN ugr_rigID IS NULL THEN 1 ELSE 0 "
    "END) AS "
    "NoRight,ISNULL(ugrReadOnly,0) AS ReadOnly      FROM _RightObjects        LEFT JOIN (          SELECT "
    "ugr_rigID,ugrReadOnly          FROM _UsrGrpRights            INNER JOIN _Users2Groups ON "
    "ugr_usgID=u2g_usgID    "
    "      WHERE u2gUser_usgID=%0:s AND u2gValid<>0 AND ugrValid<>0        ) UR ON rigID=ugr_rigID      "
    "WHERE "
    "rigObjectID=F.frmID AND rig_obtID=3 AND rigValid<>0    ) R  WHERE F.frmValid<>0 AND (otgLevel>1 OR "
    "otgID=(SELECT TOP 1 sogID FROM _Organization)) AND F.frmName=FG.frmName  ORDER BY "
    "otgLevel,NoRight,ReadOnly) F");
// Appended for one name (%2 the quoted form name).
inline const QString FormsOneName = QStringLiteral(" WHERE FG.frmName=%2:s");

// Writable views of a form the user holds (%0 user id, %1 form id; both quoted).
inline const QString WritableViews = QStringLiteral(
    "SELECT V.frvID FROM _RightObjects R INNER JOIN ( SELECT UR.ugr_rigID,UR.ugrReadOnly FROM _UsrGrpRights "
    "UR INNER "
    "JOIN _Users2Groups U ON UR.ugr_usgID=U.u2g_usgID WHERE U.u2gUser_usgID=%s AND U.u2gValid <> 0 AND "
    "UR.ugrValid <> 0) UR ON R.rigID=UR.ugr_rigID INNER JOIN [_FormView] V ON V.frvID=R.rigObjectID WHERE "
    "V.frv_frmID=%s AND R.rig_obtID=27 AND UR.ugrReadOnly=0 AND R.rigValid <> 0 AND V.frvValid<>0");

inline const QString FormCaption = QStringLiteral(
    "SELECT L.lntShortText FROM [_Forms] F INNER JOIN [_LangText] L ON F.frmID=L.lntObjectID WHERE "
    "F.frmID=dbo.FormName2FormID(%s) AND L.lnt_obtID=3 AND L.lnt_lngID=%d AND F.frmValid<>0");

inline const QString Aliases = QStringLiteral("SELECT fraAlias,fraForm FROM [_FormAlias]");
inline const QString Containers =
    QStringLiteral("SELECT cnsName,cnsType,cnsProperties FROM _Containers WHERE cnsValid<>0");
inline const QString InnerForms = QStringLiteral(
    "SELECT C.cnsName,F.frmName,R.ctrGroup,R.ctrIsMaster,R.ctrTabColor FROM _ContainerRegister R INNER JOIN "
    "_Containers C ON R.ctr_cnsID=C.cnsID INNER JOIN _Forms F ON F.frmID=dbo.FormName2FormID(R.ctrFrmName) "
    "LEFT JOIN "
    "_LangText L ON lnt_obtID=3 AND lnt_lngID=%d AND F.frmID=L.lntObjectID WHERE cnsValid<>0 AND ctrValid<>0 "
    "ORDER "
    "BY C.cnsName,ctrIsMaster DESC,ctrOrder,L.lntShortText");
inline const QString FormCalls = QStringLiteral("SELECT * FROM _FormCallRegister WHERE fcrValid=1");
inline const QString Styles =
    QStringLiteral("SELECT sryCode,sryBgdColor,sryFgdColor,sryBold FROM _StyleRepository WHERE sryValid<>0");

// The form id of a form name (the id of its default view).
inline const QString FormIdOfName = QStringLiteral("SELECT dbo.FormName2FormID(%s)");

// Control rows of a form view (%0 language, %1 quoted view id, %2 quoted record-type pattern).
inline const QString ControlsHead = QStringLiteral(
    "SELECT FC.*,CASE WHEN FC.frcIryCode IS NULL THEN LC.lntShortText ELSE LI.lntShortText END AS "
    "lntShortText,CASE "
    "WHEN FC.frcIryCode IS NULL THEN LC.lntShortcut ELSE LI.lntShortcut END AS lntShortcut,CASE WHEN "
    "FC.frcIryCode "
    "IS NULL THEN LC.lntLongText ELSE LI.lntLongText END AS lntLongText,fryType,fryFormat FROM _FormControls "
    "FC LEFT "
    "JOIN _LangText LC ON FC.frcID=LC.lntObjectID AND LC.lnt_lngID=%0:d AND LC.lnt_obtID=4 OUTER APPLY "
    "(SELECT TOP 1 "
    "iryID,iry_fryID FROM _ItemRepository INNER JOIN _ObjectGroup ON iry_otgID=otgID WHERE iryValid = 1 AND "
    "iryCode=FC.frcIryCode AND (otgID=(SELECT TOP 1 sogID FROM _Organization) OR otgLevel>1) ORDER BY "
    "otgLevel) IRY "
    "LEFT JOIN _FormatRepository ON iry_fryID=fryID LEFT JOIN _LangText LI ON LI.lntObjectID=IRY.iryID AND "
    "LI.lnt_lngID=%0:d AND LI.lnt_obtID=17 ");
inline const QString ControlsDefault =
    QStringLiteral("WHERE FC.frcDefault<>0 AND FC.frc_frvID=%1:s AND FC.frcValid<>0");
inline const QString ControlsRecordType = QStringLiteral(
    "WHERE FC.frc_frvID=%1:s AND FC.frcValid<>0 AND (FC.frcDefault<>0 OR FC.frcRecordType LIKE %2:s)");

// A container's id and caption. The language condition sits in the join, so that a container
// without a caption in the current language keeps its id (and so its stored layouts).
inline const QString ContainerCaption = QStringLiteral(
    "SELECT C.cnsID,L.lntShortText FROM _Containers C LEFT JOIN _LangText L ON C.cnsID=L.lntObjectID AND "
    "L.lnt_obtID=5 AND L.lnt_lngID=%d WHERE UPPER(C.cnsName)=UPPER(%s) AND cnsValid<>0");

} // namespace kv::formsql
