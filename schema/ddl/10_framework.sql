-- Framework metadata: forms, views, controls, datasets, filters, texts, users, rights, actions,
-- parameters, versions, logs and number registers.
-- Keys are char(32) texts of 32 upper-case hexadecimal digits unless stated otherwise.
-- Types marked "inferred" are not fixed by any writer of the table; they follow the naming rules.

CREATE TABLE _Forms (
    frmID char(32) NOT NULL,
    frmName varchar(100),  -- inferred
    frmType int,
    frmNote varchar(max),  -- inferred
    frm_otgID char(32),
    frm_pkgID varchar(4),  -- inferred
    frmExtInfo varchar(100),  -- inferred
    frmValid bit NOT NULL DEFAULT 1,
    frmLastUpdated datetime DEFAULT GETDATE(),
    frmLastGenID int,
    frmLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_Forms PRIMARY KEY (frmID)
);
CREATE INDEX IX_Forms_frmName ON _Forms (frmName);
CREATE INDEX IX_Forms_frm_otgID ON _Forms (frm_otgID);

CREATE TABLE _FormView (
    frvID char(32) NOT NULL,
    frv_frmID char(32),
    frvDefValues varbinary(max),  -- inferred
    frv_otgID char(32),
    frvValid bit NOT NULL DEFAULT 1,
    frvLastUpdated datetime DEFAULT GETDATE(),
    frvLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_FormView PRIMARY KEY (frvID),
    CONSTRAINT FK_FormView_frv_frmID FOREIGN KEY (frv_frmID) REFERENCES _Forms (frmID)
);
CREATE INDEX IX_FormView_frv_frmID ON _FormView (frv_frmID);

CREATE TABLE _FormControls (
    frcID char(32) NOT NULL,
    frc_frvID char(32),
    frcParentForm varchar(100),  -- inferred
    frcParentGrid varchar(100),  -- inferred
    frcFieldName varchar(100),  -- inferred
    frcRecordType varchar(50),  -- inferred
    frcDefault bit,
    frcVisible bit,
    frcEditable bit,
    frcMandatory bit,
    frcMassUpdate bit,
    frcDefValue varchar(255),  -- inferred
    frcValidation varchar(max),  -- inferred
    frcIryCode varchar(50),  -- inferred
    frcValid bit NOT NULL DEFAULT 1,
    frcLastUpdated datetime DEFAULT GETDATE(),
    frcLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_FormControls PRIMARY KEY (frcID),
    CONSTRAINT FK_FormControls_frc_frvID FOREIGN KEY (frc_frvID) REFERENCES _FormView (frvID)
);
CREATE INDEX IX_FormControls_frc_frvID_frcFieldName ON _FormControls (frc_frvID, frcFieldName);

CREATE TABLE _ItemRepository (
    iryID char(32) NOT NULL,
    iryCode varchar(50),  -- inferred
    iry_fryID char(32),
    iry_otgID char(32),
    iryValid bit NOT NULL DEFAULT 1,
    iryLastUpdated datetime DEFAULT GETDATE(),
    iryLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_ItemRepository PRIMARY KEY (iryID)
);
CREATE INDEX IX_ItemRepository_iryCode ON _ItemRepository (iryCode);

CREATE TABLE _FormatRepository (
    fryID char(32) NOT NULL,
    fryCode varchar(50),  -- inferred
    fryType varchar(10),  -- inferred
    fryFormat varchar(max),  -- inferred
    fryValid bit NOT NULL DEFAULT 1,
    fryLastUpdated datetime DEFAULT GETDATE(),
    fryLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_FormatRepository PRIMARY KEY (fryID)
);

CREATE TABLE _StyleRepository (
    sryID char(32) NOT NULL,
    sryCode varchar(50),  -- inferred
    sryFgdColor int,  -- inferred
    sryBgdColor int,  -- inferred
    sryBold bit,
    sryValid bit NOT NULL DEFAULT 1,
    sryLastUpdated datetime DEFAULT GETDATE(),
    sryLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_StyleRepository PRIMARY KEY (sryID)
);
CREATE INDEX IX_StyleRepository_sryCode ON _StyleRepository (sryCode);

CREATE TABLE _ContextViews (
    cxvID char(32) NOT NULL,
    cxv_frmID char(32),
    cxvOrder int,
    cxvContextView varchar(100),  -- inferred
    cxv_fltID char(32),
    cxvCtxFilter varchar(max),  -- inferred
    cxvNoDefaultFilter bit,
    cxvVisibilityCondition varchar(max),  -- inferred
    cxvIcon16 varbinary(max),  -- inferred
    cxvValid bit NOT NULL DEFAULT 1,
    cxvLastUpdated datetime DEFAULT GETDATE(),
    cxvLastGenID int,
    cxvLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_ContextViews PRIMARY KEY (cxvID)
);
CREATE INDEX IX_ContextViews_cxv_frmID ON _ContextViews (cxv_frmID);

CREATE TABLE _ViewerStructure (
    vwsID char(32) NOT NULL,
    vws_frmID char(32),
    vws_vwsID char(32),
    vwsName varchar(100),  -- inferred
    vwsType int,
    vwsOrder int,
    vws_sqcID char(32),
    vwsDMS_sqcID char(32),
    vwsEntityItemField varchar(255),  -- inferred
    vwsMultiEdit bit,
    vwsEditForm varchar(100),  -- inferred
    vwsEditFields varchar(max),  -- inferred
    vwsExtInfo varchar(max),  -- inferred
    vwsEditReadOnly bit,
    vwsEditDisableInsert bit,
    vwsEditDisableDelete bit,
    vwsFullModeDataSetM bit,
    vwsFullModeDataSetD bit,
    vwsValid bit NOT NULL DEFAULT 1,
    vwsLastUpdated datetime DEFAULT GETDATE(),
    vwsLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_ViewerStructure PRIMARY KEY (vwsID)
);
CREATE INDEX IX_ViewerStructure_vws_frmID_vwsOrder ON _ViewerStructure (vws_frmID, vwsOrder);
CREATE INDEX IX_ViewerStructure_vws_vwsID ON _ViewerStructure (vws_vwsID);

CREATE TABLE _SqlCommands (
    sqcID char(32) NOT NULL,
    sqcCommand varchar(max),  -- inferred
    sqc_conID char(32),
    sqcKeyField varchar(100),  -- inferred
    sqcDefParams varchar(max),  -- inferred
    sqcMasterPart varchar(max),  -- inferred
    sqcDetailPart varchar(max),  -- inferred
    sqcListFields varchar(max),  -- inferred
    sqcListWidths varchar(max),  -- inferred
    sqcList bit,  -- inferred
    sqcValid bit NOT NULL DEFAULT 1,  -- inferred
    sqcLastUpdated datetime DEFAULT GETDATE(),  -- inferred
    sqcLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_SqlCommands PRIMARY KEY (sqcID)
);

CREATE TABLE _Connections (
    conID char(32) NOT NULL,
    conCode varchar(50),  -- inferred
    conType varchar(10),  -- inferred: codes "1","12","13","14","2" compared as text
    conConnection varchar(max),  -- inferred
    conLogin varchar(255),  -- inferred
    conPass varchar(255),  -- inferred
    conValid bit NOT NULL DEFAULT 1,  -- inferred
    conLastUpdated datetime DEFAULT GETDATE(),  -- inferred
    conLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_Connections PRIMARY KEY (conID)
);
CREATE INDEX IX_Connections_conCode ON _Connections (conCode);

CREATE TABLE _DataSets (
    dstID char(32) NOT NULL,
    dstName varchar(100),  -- inferred
    dstType int,  -- inferred
    dst_frmID char(32),
    dst_sqcID char(32),
    dstParent_dstID char(32),
    dstRelationKeys varchar(max),  -- inferred
    dst_otgID char(32),
    dstValid bit NOT NULL DEFAULT 1,  -- inferred
    dstLastUpdated datetime DEFAULT GETDATE(),  -- inferred
    dstLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_DataSets PRIMARY KEY (dstID)
);
CREATE INDEX IX_DataSets_dst_frmID ON _DataSets (dst_frmID);
CREATE INDEX IX_DataSets_dstName ON _DataSets (dstName);
CREATE INDEX IX_DataSets_dstParent_dstID ON _DataSets (dstParent_dstID);

CREATE TABLE _DataSetGroup (
    dstgID char(32) NOT NULL,
    dstgGroupID char(32),
    dstg_dstID char(32),
    dstgValid bit NOT NULL DEFAULT 1,  -- inferred: every metadata table carries it
    dstgLastUpdated datetime DEFAULT GETDATE(),  -- inferred: every metadata table carries it
    dstgLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_DataSetGroup PRIMARY KEY (dstgID)
);
CREATE INDEX IX_DataSetGroup_dstgGroupID ON _DataSetGroup (dstgGroupID);

CREATE TABLE _DataSetParams (
    dspID char(32) NOT NULL,
    dspCode varchar(50),  -- inferred
    dspType smallint,  -- inferred
    dspAsk smallint,  -- inferred
    dsp_sqcID char(32),
    dspDefValue varchar(255),  -- inferred
    dspDV_sqcID char(32),
    dspValid bit NOT NULL DEFAULT 1,
    dspLastUpdated datetime DEFAULT GETDATE(),
    dspLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_DataSetParams PRIMARY KEY (dspID)
);
CREATE INDEX IX_DataSetParams_dspCode ON _DataSetParams (dspCode);

CREATE TABLE _Dsp2Object (
    dspo_dspID char(32) NOT NULL,  -- inferred
    dspoObjectID char(32) NOT NULL,  -- inferred
    dspoOrder int,  -- inferred
    dspoValid bit NOT NULL DEFAULT 1,  -- inferred
    dspoLastUpdated datetime DEFAULT GETDATE(),  -- inferred
    dspoLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_Dsp2Object PRIMARY KEY (dspo_dspID, dspoObjectID)
);
CREATE INDEX IX_Dsp2Object_dspoObjectID ON _Dsp2Object (dspoObjectID);

CREATE TABLE _Filters (
    fltID char(32) NOT NULL,
    fltObjectID char(32),
    fltType int,  -- inferred
    flt_usgID char(32),
    fltPublic bit,  -- inferred
    fltDefault bit,  -- inferred
    fltFilter varchar(8000),  -- inferred
    flt_otgID char(32),
    fltValid bit NOT NULL DEFAULT 1,  -- inferred
    fltLastUpdated datetime DEFAULT GETDATE(),  -- inferred
    fltLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_Filters PRIMARY KEY (fltID)
);
CREATE INDEX IX_Filters_fltObjectID_fltType ON _Filters (fltObjectID, fltType);

CREATE TABLE _FilterExt (
    fleID char(32) NOT NULL,
    fleOrder int,
    fleHidden bit,  -- inferred
    fleLastUpdated datetime DEFAULT GETDATE(),  -- inferred
    fleValid bit NOT NULL DEFAULT 1,  -- inferred: every metadata table carries it
    fleLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_FilterExt PRIMARY KEY (fleID),
    CONSTRAINT FK_FilterExt_fleID FOREIGN KEY (fleID) REFERENCES _Filters (fltID)
);

CREATE TABLE _FiltersColumn (
    flcID char(32) NOT NULL,
    flc_fltID char(32),  -- inferred
    flcRow int,  -- inferred
    flcParethOpen varchar(5),  -- inferred
    flcColumn varchar(100),  -- inferred
    flcOperator varchar(11),  -- inferred
    flcValueType int,  -- inferred
    flc_sqcID char(32),  -- inferred
    flcDV_sqcID char(32),  -- inferred
    flcValue varchar(max),  -- inferred
    flcParethClose varchar(5),  -- inferred
    flcRowOper varchar(3),  -- inferred
    flcAsk bit,  -- inferred
    flcValid bit NOT NULL DEFAULT 1,  -- inferred
    flcLastUpdated datetime DEFAULT GETDATE(),  -- inferred
    flcLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_FiltersColumn PRIMARY KEY (flcID),
    CONSTRAINT FK_FiltersColumn_flc_fltID FOREIGN KEY (flc_fltID) REFERENCES _Filters (fltID)
);
CREATE INDEX IX_FiltersColumn_flc_fltID_flcRow ON _FiltersColumn (flc_fltID, flcRow);

CREATE TABLE _PropertyStore (
    pseID char(32) NOT NULL,
    pseObjectID char(32),  -- inferred
    pseStoreID int,  -- inferred
    pseCondition varchar(max),  -- inferred
    pse_otgID char(32),
    pse_usgID char(32),
    pseDefault bit,
    pseStore varbinary(max),  -- inferred
    pseLastNodeID int DEFAULT 0,  -- inferred
    pseValid bit NOT NULL DEFAULT 1,
    pseLastUpdated datetime DEFAULT GETDATE(),
    CONSTRAINT PK_PropertyStore PRIMARY KEY (pseID)
);
CREATE INDEX IX_PropertyStore_pseObjectID_pseStoreID ON _PropertyStore (pseObjectID, pseStoreID);

CREATE TABLE _UserDefValues (
    udv_frvID char(32) NOT NULL,  -- inferred
    udv_usgID char(32) NOT NULL,  -- inferred
    udvDefValues varbinary(max),  -- inferred
    udvLastNodeID int DEFAULT 0,  -- inferred
    udvLastUpdated datetime DEFAULT GETDATE(),  -- inferred
    udvValid bit NOT NULL DEFAULT 1,  -- inferred: every metadata table carries it
    CONSTRAINT PK_UserDefValues PRIMARY KEY (udv_frvID, udv_usgID)
);
CREATE INDEX IX_UserDefValues_udv_usgID ON _UserDefValues (udv_usgID);

CREATE TABLE _GridView (
    grwID char(32) NOT NULL,  -- inferred
    grw_frvID char(32),  -- inferred
    grw_sqcID char(32),  -- inferred
    grw_conID char(32),  -- inferred
    grwCondition varchar(255),  -- inferred
    grwFeature varchar(255),  -- inferred
    grwType int,  -- inferred
    grwSystem bit,  -- inferred
    grwDefault bit,  -- inferred
    grwMultiID char(32),  -- inferred
    grwExtInfo varchar(max),  -- inferred
    grw_otgID char(32),  -- inferred
    grwValid bit NOT NULL DEFAULT 1,  -- inferred
    grwLastUpdated datetime DEFAULT GETDATE(),  -- inferred
    grwLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_GridView PRIMARY KEY (grwID)
);
CREATE INDEX IX_GridView_grw_frvID ON _GridView (grw_frvID);

CREATE TABLE _User2GridView (
    ugv_grwID char(32) NOT NULL,  -- inferred
    ugv_usgID char(32) NOT NULL,  -- inferred
    ugvValid bit NOT NULL DEFAULT 1,  -- inferred
    ugvLastUpdated datetime DEFAULT GETDATE(),  -- inferred
    ugvLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_User2GridView PRIMARY KEY (ugv_grwID, ugv_usgID)
);

CREATE TABLE _FormAlias (
    fraAlias varchar(100) NOT NULL,  -- inferred
    fraForm varchar(100),  -- inferred
    fraValid bit NOT NULL DEFAULT 1,  -- inferred: every metadata table carries it
    fraLastUpdated datetime DEFAULT GETDATE(),  -- inferred: every metadata table carries it
    fraLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_FormAlias PRIMARY KEY (fraAlias)
);

CREATE TABLE _FormCallRegister (
    fcrID char(32) NOT NULL,
    fcrFormName varchar(200),  -- inferred
    fcrFieldNameEnd varchar(100),  -- inferred
    fcrValid bit NOT NULL DEFAULT 1,  -- inferred
    fcrLastUpdated datetime DEFAULT GETDATE(),  -- inferred
    fcrLastGenID int,  -- inferred
    fcrLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_FormCallRegister PRIMARY KEY (fcrID)
);
CREATE INDEX IX_FormCallRegister_fcrFieldNameEnd ON _FormCallRegister (fcrFieldNameEnd);

CREATE TABLE _Containers (
    cnsID char(32) NOT NULL,
    cnsName varchar(100),  -- inferred
    cnsType smallint,  -- inferred
    cnsProperties varchar(max),  -- inferred
    cnsValid bit NOT NULL DEFAULT 1,
    cnsLastUpdated datetime DEFAULT GETDATE(),
    cnsLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_Containers PRIMARY KEY (cnsID)
);
CREATE INDEX IX_Containers_cnsName ON _Containers (cnsName);

CREATE TABLE _ContainerRegister (
    ctrID char(32) NOT NULL,
    ctr_cnsID char(32),
    ctrFrmName varchar(100),  -- inferred
    ctrGroup varchar(50),  -- inferred
    ctrIsMaster bit,
    ctrOrder int,  -- inferred
    ctrTabColor int,  -- inferred
    ctrValid bit NOT NULL DEFAULT 1,
    ctrLastUpdated datetime DEFAULT GETDATE(),
    ctrLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_ContainerRegister PRIMARY KEY (ctrID)
);
CREATE INDEX IX_ContainerRegister_ctr_cnsID ON _ContainerRegister (ctr_cnsID);

CREATE TABLE _Documentation (
    dcm_obtID int NOT NULL,  -- inferred
    dcm_lngID int NOT NULL,  -- inferred
    dcmObjectID char(32) NOT NULL,
    dcmName varchar(100),  -- inferred
    dcmFormat varchar(3),  -- inferred
    dcmSystemData varchar(max),  -- inferred
    dcmUserData varchar(max),  -- inferred
    dcmFilterOptions varchar(max),  -- inferred
    dcmValid bit NOT NULL DEFAULT 1,
    dcmLastUpdated datetime DEFAULT GETDATE(),
    dcmLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_Documentation PRIMARY KEY (dcmObjectID, dcm_obtID, dcm_lngID)
);

CREATE TABLE _LangText (
    lnt_obtID int NOT NULL,  -- inferred
    lnt_lngID int NOT NULL,  -- inferred
    lntObjectID char(32) NOT NULL,  -- inferred
    lntShortcut varchar(15),  -- inferred
    lntShortText varchar(100),  -- inferred
    lntLongText varchar(max),  -- inferred
    lntLastUpdated datetime DEFAULT GETDATE(),  -- inferred
    lntValid bit NOT NULL DEFAULT 1,  -- inferred: every metadata table carries it
    lntLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_LangText PRIMARY KEY (lntObjectID, lnt_obtID, lnt_lngID)
);
-- Lists of one kind of object in one language sorted by name (catalogue lists) read in index order.
CREATE INDEX IX_LangText_lnt_obtID_lnt_lngID_lntShortText ON _LangText (lnt_obtID, lnt_lngID, lntShortText);
-- The names of one object read from the index alone (paths and lists name each of their rows).
CREATE UNIQUE INDEX IX_LangText_lntObjectID_lnt_obtID_lnt_lngID_names ON _LangText (lntObjectID, lnt_obtID, lnt_lngID, lntShortcut, lntShortText);
-- Every name of one kind of object in one language, with its object, read in one pass over
-- adjacent pages (a path routine naming a whole structure at once).
CREATE INDEX IX_LangText_lnt_obtID_lnt_lngID_lntObjectID_names ON _LangText (lnt_obtID, lnt_lngID, lntObjectID, lntShortcut, lntShortText);

CREATE TABLE _Language (
    lngID int NOT NULL,  -- inferred
    lngLangCode varchar(4),  -- inferred
    lngCodePage int,  -- inferred
    lngCollation varchar(128),  -- inferred
    lngActive bit,  -- inferred
    lngDefaultLang bit,  -- inferred
    lngValid bit NOT NULL DEFAULT 1,  -- inferred: every metadata table carries it
    lngLastUpdated datetime DEFAULT GETDATE(),  -- inferred: every metadata table carries it
    lngLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_Language PRIMARY KEY (lngID)
);

CREATE TABLE _UsersGroups (
    usgID char(32) NOT NULL,
    usgType int,  -- inferred
    usgLoginName varchar(100),  -- inferred
    usgName varchar(100),  -- inferred
    usgDesc varchar(max),  -- inferred
    usgSignature varchar(max),  -- inferred
    usg_lngID int,  -- inferred
    usg_otgID char(32),  -- inferred
    usgAdmin bit,
    usgPass varchar(200),  -- widened from char(32): holds the salted form "PBKDF2$<iterations>$<salt hex>$<hash hex>" or a legacy 32-hex MD5 digest
    usgInternal varchar(200),  -- widened from char(32) like usgPass
    usgGenerated bit,  -- inferred
    usgDomainLogin varchar(100),  -- inferred
    usgSystem bit,  -- inferred
    usgSettings varchar(max),  -- inferred
    usgValid bit NOT NULL DEFAULT 1,  -- inferred
    usgLastUpdated datetime DEFAULT GETDATE(),  -- inferred
    usgLastNodeID int DEFAULT 0,  -- inferred
    CONSTRAINT PK_UsersGroups PRIMARY KEY (usgID)
);
CREATE INDEX IX_UsersGroups_usgLoginName ON _UsersGroups (usgLoginName);
CREATE INDEX IX_UsersGroups_usgDomainLogin ON _UsersGroups (usgDomainLogin);

CREATE TABLE _Users2Groups (
    u2g_usgID char(32) NOT NULL,  -- inferred
    u2gUser_usgID char(32) NOT NULL,  -- inferred
    u2gValid bit NOT NULL DEFAULT 1,  -- inferred
    u2gLastUpdated datetime DEFAULT GETDATE(),  -- inferred
    u2gLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_Users2Groups PRIMARY KEY (u2g_usgID, u2gUser_usgID),
    CONSTRAINT FK_Users2Groups_u2g_usgID FOREIGN KEY (u2g_usgID) REFERENCES _UsersGroups (usgID),
    CONSTRAINT FK_Users2Groups_u2gUser_usgID FOREIGN KEY (u2gUser_usgID) REFERENCES _UsersGroups (usgID)
);
CREATE INDEX IX_Users2Groups_u2gUser_usgID ON _Users2Groups (u2gUser_usgID);

CREATE TABLE _RightObjects (
    rigID char(32) NOT NULL,
    rigParent_rigID char(32),  -- inferred
    rig_obtID int,  -- inferred
    rigObjectID char(32),  -- inferred
    rigAdmin bit,  -- inferred
    rigSystem bit,  -- inferred
    rigValid bit NOT NULL DEFAULT 1,  -- inferred
    rigLastUpdated datetime DEFAULT GETDATE(),  -- inferred
    rigLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_RightObjects PRIMARY KEY (rigID)
);
CREATE INDEX IX_RightObjects_rigObjectID_rig_obtID ON _RightObjects (rigObjectID, rig_obtID);
CREATE INDEX IX_RightObjects_rigParent_rigID ON _RightObjects (rigParent_rigID);

CREATE TABLE _UsrGrpRights (
    ugr_usgID char(32) NOT NULL,  -- inferred
    ugr_rigID char(32) NOT NULL,  -- inferred
    ugrReadOnly bit,  -- inferred
    ugrValid bit NOT NULL DEFAULT 1,  -- inferred
    ugrLastUpdated datetime DEFAULT GETDATE(),  -- inferred
    ugrLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_UsrGrpRights PRIMARY KEY (ugr_usgID, ugr_rigID),
    CONSTRAINT FK_UsrGrpRights_ugr_usgID FOREIGN KEY (ugr_usgID) REFERENCES _UsersGroups (usgID),
    CONSTRAINT FK_UsrGrpRights_ugr_rigID FOREIGN KEY (ugr_rigID) REFERENCES _RightObjects (rigID)
);
CREATE INDEX IX_UsrGrpRights_ugr_rigID ON _UsrGrpRights (ugr_rigID);

CREATE TABLE _ObjectType (
    obtID int NOT NULL,  -- inferred
    obtName varchar(100),  -- inferred
    obtRights bit,  -- inferred
    obtItemList char(32),  -- inferred
    obtValid bit NOT NULL DEFAULT 1,  -- inferred: every metadata table carries it
    obtLastUpdated datetime DEFAULT GETDATE(),  -- inferred: every metadata table carries it
    obtLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_ObjectType PRIMARY KEY (obtID)
);

CREATE TABLE _ObjectGroup (
    otgID char(32) NOT NULL,  -- inferred
    otgName varchar(100),  -- inferred
    otgLevel int,  -- inferred
    otgValid bit NOT NULL DEFAULT 1,  -- inferred: every metadata table carries it
    otgLastUpdated datetime DEFAULT GETDATE(),  -- inferred: every metadata table carries it
    otgLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_ObjectGroup PRIMARY KEY (otgID)
);

CREATE TABLE _Organization (
    sogID char(32) NOT NULL,  -- inferred
    sogModInfo varbinary(max),  -- inferred
    sogValid bit NOT NULL DEFAULT 1,  -- inferred: every metadata table carries it
    sogLastUpdated datetime DEFAULT GETDATE(),  -- inferred: every metadata table carries it
    sogLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_Organization PRIMARY KEY (sogID)
);

CREATE TABLE _Actions (
    actID char(32) NOT NULL,
    actName varchar(100),  -- inferred
    actGroup int,  -- inferred
    actType int,  -- inferred
    actExtInfo varchar(max),  -- inferred
    actHotKey varchar(50),  -- inferred
    actIcon16 varbinary(max),  -- inferred
    act_otgID char(32),  -- inferred
    actFavorities bit,  -- inferred
    actSystem bit,  -- inferred
    actValid bit NOT NULL DEFAULT 1,  -- inferred
    actLastUpdated datetime DEFAULT GETDATE(),  -- inferred
    actLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_Actions PRIMARY KEY (actID)
);
CREATE INDEX IX_Actions_actName ON _Actions (actName);
CREATE INDEX IX_Actions_actGroup ON _Actions (actGroup);

CREATE TABLE _ActionStruct (
    acsID char(32) NOT NULL,
    acsParent_acsID char(32),  -- inferred
    acs_actID char(32),  -- inferred
    acsGroup int,  -- inferred
    acsPosition int,  -- inferred
    acsValid bit NOT NULL DEFAULT 1,  -- inferred
    acsLastUpdated datetime DEFAULT GETDATE(),  -- inferred
    acsLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_ActionStruct PRIMARY KEY (acsID),
    CONSTRAINT FK_ActionStruct_acs_actID FOREIGN KEY (acs_actID) REFERENCES _Actions (actID)
);
CREATE INDEX IX_ActionStruct_acsGroup_acsParent_acsID_acsPosition ON _ActionStruct (acsGroup, acsParent_acsID, acsPosition);

CREATE TABLE _Params (
    paramGroup int NOT NULL,
    paramCode int NOT NULL,
    paramValidityFrom datetime NOT NULL,  -- inferred
    paramValidityTo datetime,  -- inferred
    paramValType int,  -- inferred
    paramValText varchar(255),  -- inferred
    paramValDate datetime,  -- inferred
    paramValBool bit,  -- inferred
    paramValNum float,  -- inferred
    paramValFkId char(32),  -- inferred
    paramValFkKod varchar(50),  -- inferred
    paramValid bit NOT NULL DEFAULT 1,  -- inferred: every metadata table carries it
    paramLastUpdated datetime DEFAULT GETDATE(),  -- inferred: every metadata table carries it
    paramLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_Params PRIMARY KEY (paramGroup, paramCode, paramValidityFrom)
);

CREATE TABLE _Versions (
    verID varchar(4) NOT NULL,  -- inferred
    verValue varchar(50),  -- inferred
    verValid bit NOT NULL DEFAULT 1,  -- inferred: every metadata table carries it
    verLastUpdated datetime DEFAULT GETDATE(),  -- inferred: every metadata table carries it
    verLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_Versions PRIMARY KEY (verID)
);

CREATE TABLE _AppSessions (
    aseID char(32) NOT NULL,
    aseUser varchar(100),  -- inferred
    aseStartTime datetime,  -- inferred
    aseLastActivityTime datetime,  -- inferred
    aseHostInfo varchar(100),  -- inferred
    aseSPID int,  -- inferred
    aseUserID char(32),  -- inferred
    aseValid bit NOT NULL DEFAULT 1,  -- inferred: every metadata table carries it
    aseLastUpdated datetime DEFAULT GETDATE(),  -- inferred: every metadata table carries it
    aseLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_AppSessions PRIMARY KEY (aseID)
);

CREATE TABLE _Log (
    logID char(32) NOT NULL,
    log_lgtID char(32),  -- inferred
    logMessage varchar(max),  -- inferred
    logWhoUpdated varchar(100),  -- inferred
    logLastNodeID int DEFAULT 0,  -- inferred
    logLastUpdated datetime DEFAULT GETDATE(),  -- inferred
    logValid bit NOT NULL DEFAULT 1,  -- inferred: every metadata table carries it
    CONSTRAINT PK_Log PRIMARY KEY (logID)
);
CREATE INDEX IX_Log_log_lgtID ON _Log (log_lgtID);

CREATE TABLE _LogType (
    lgtID char(32) NOT NULL,  -- inferred
    lgtValid bit NOT NULL DEFAULT 1,  -- inferred
    lgtLastUpdated datetime DEFAULT GETDATE(),  -- inferred: every metadata table carries it
    lgtLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_LogType PRIMARY KEY (lgtID)
);

CREATE TABLE _Packages (
    pkgID varchar(4) NOT NULL,  -- inferred
    pkgChanging bit,  -- inferred
    pkgValid bit NOT NULL DEFAULT 1,  -- inferred: every metadata table carries it
    pkgLastUpdated datetime DEFAULT GETDATE(),  -- inferred: every metadata table carries it
    pkgLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_Packages PRIMARY KEY (pkgID)
);

CREATE TABLE _Tables (
    tblID char(32) NOT NULL,
    tblName varchar(100),  -- inferred
    tblPrefix varchar(20),  -- inferred
    tblKeys varchar(max),  -- inferred
    tblReplicTypeUp int,  -- inferred
    tblReplicTypeDown int,  -- inferred
    tblLog bit,
    tblCnt int,  -- inferred
    tblNote varchar(max),  -- inferred
    tblLinkTable varchar(128),  -- inferred
    tblLinkKey varchar(128),  -- inferred
    tblOrder int,  -- inferred
    tblExcludedFields varchar(max),  -- inferred
    tblVisible bit,
    tblSalesNoSync bit,
    tblValid bit NOT NULL DEFAULT 1,
    tblLastUpdated datetime DEFAULT GETDATE(),
    tblLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_Tables PRIMARY KEY (tblID),
    CONSTRAINT UQ_Tables_tblName UNIQUE (tblName)
);

CREATE TABLE _NumRegDefinition (
    nrdID char(32) NOT NULL,
    nrd_tblID char(32),  -- inferred
    nrdNRFieldName varchar(100),  -- inferred
    nrdType int,  -- inferred
    nrdDVFieldName varchar(100),  -- inferred
    nrdDV_sqcID char(32),  -- inferred
    nrdLastUpdated datetime DEFAULT GETDATE(),  -- inferred
    nrdValid bit NOT NULL DEFAULT 1,  -- inferred: every metadata table carries it
    nrdLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_NumRegDefinition PRIMARY KEY (nrdID)
);
CREATE INDEX IX_NumRegDefinition_nrd_tblID ON _NumRegDefinition (nrd_tblID);

CREATE TABLE _NumReg (
    nrgID char(32) NOT NULL,
    nrg_nrdID char(32),  -- inferred
    nrgPrefix varchar(20),  -- inferred
    nrgLenght int,  -- inferred
    nrgMinValue int,  -- inferred
    nrgExtInfo varchar(max),  -- inferred
    nrgDefault bit,  -- inferred
    nrgClosed bit,  -- inferred
    nrgIsReadOnly bit,
    nrgUserBit bit,
    nrgValidityDateFrom datetime,  -- inferred
    nrgValidityDateTo datetime,  -- inferred
    nrgDecompValChar varchar(50),  -- inferred
    nrgDecompValInt int,  -- inferred
    nrgLastUpdated datetime DEFAULT GETDATE(),  -- inferred
    nrgValid bit NOT NULL DEFAULT 1,  -- inferred: every metadata table carries it
    nrgLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_NumReg PRIMARY KEY (nrgID),
    CONSTRAINT FK_NumReg_nrg_nrdID FOREIGN KEY (nrg_nrdID) REFERENCES _NumRegDefinition (nrdID)
);
CREATE INDEX IX_NumReg_nrg_nrdID ON _NumReg (nrg_nrdID);
