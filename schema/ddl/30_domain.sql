-- Domain tables: entity framework, production lines and catalogue, resources, partners,
-- contracts and maintenance documents.
-- Keys are char(32) texts of 32 upper-case hexadecimal digits unless stated otherwise.
-- Types marked "inferred" are not fixed by any writer of the table; they follow the naming rules.

CREATE TABLE EntityItem (
    eitID char(32) NOT NULL,
    eit_entID int,  -- inferred
    eitWhoInserted varchar(100),  -- inferred
    eitWhenInserted datetime,  -- inferred
    eitWhoUpdated varchar(100),  -- inferred
    eitWhenUpdated datetime,  -- inferred
    eitValid bit NOT NULL DEFAULT 1,  -- inferred
    CONSTRAINT PK_EntityItem PRIMARY KEY (eitID)
);
CREATE INDEX IX_EntityItem_eit_entID ON EntityItem (eit_entID);

CREATE TABLE EI2EI (
    e2eID char(32) NOT NULL DEFAULT REPLACE(NEWID(),'-',''),
    e2e_eitID char(32),
    e2eParent_eitID char(32),
    e2eParent_e2eID char(32),
    e2e_esuID int,  -- inferred
    e2eFrom datetime,  -- inferred
    e2eTo datetime,  -- inferred
    e2eRowNo varchar(50),  -- inferred
    e2eNote varchar(max),  -- inferred
    e2eWhoUpdated varchar(100),  -- inferred
    e2eLastUpdated datetime,  -- inferred
    CONSTRAINT PK_EI2EI PRIMARY KEY (e2eID)
);
CREATE INDEX IX_EI2EI_e2e_eitID_e2e_esuID_e2eFrom ON EI2EI (e2e_eitID, e2e_esuID, e2eFrom);
CREATE INDEX IX_EI2EI_e2eParent_eitID_e2e_esuID ON EI2EI (e2eParent_eitID, e2e_esuID);
CREATE INDEX IX_EI2EI_e2eParent_e2eID ON EI2EI (e2eParent_e2eID);
CREATE INDEX IX_EI2EI_e2e_esuID_e2eFrom_e2eTo ON EI2EI (e2e_esuID, e2eFrom, e2eTo);
-- The top positions of one structure (parent position NULL) and the children of a position in it:
-- without it a tree's first level reads every position with no parent of every structure, the
-- documents' links among them.
CREATE INDEX IX_EI2EI_e2e_esuID_e2eParent_e2eID ON EI2EI (e2e_esuID, e2eParent_e2eID);
-- The positions of a structure's items on a day with their keys and parents, read from the index
-- alone: the rows of a structure lie together, and no row of the table is read (the meter-node
-- list; a path routine reading a whole structure's tree at once).
CREATE INDEX IX_EI2EI_e2e_esuID_e2e_eitID_e2eFrom_e2eTo_e2eID_parent ON EI2EI (e2e_esuID, e2e_eitID, e2eFrom, e2eTo, e2eID, e2eParent_e2eID);

-- Ancestor closure of the tree positions of EI2EI, kept by triggers (embedded/entity_references.sql); no self rows.
CREATE TABLE EntityReferences (
    erefTop_e2eID char(32) NOT NULL,  -- inferred
    eref_e2eID char(32) NOT NULL,  -- inferred
    erefTop_eitId char(32),  -- inferred
    eref_eitId char(32),  -- inferred
    eref_esuID int,  -- inferred
    erefTopLevelId int,  -- inferred
    CONSTRAINT PK_EntityReferences PRIMARY KEY (eref_e2eID, erefTop_e2eID)
);
CREATE INDEX IX_EntityReferences_erefTop_e2eID ON EntityReferences (erefTop_e2eID);
CREATE INDEX IX_EntityReferences_eref_eitId_eref_esuID ON EntityReferences (eref_eitId, eref_esuID);
CREATE INDEX IX_EntityReferences_erefTop_eitId_eref_esuID ON EntityReferences (erefTop_eitId, eref_esuID);

CREATE TABLE EntityStruct (
    esuID int NOT NULL,  -- inferred
    esuGroup int,  -- inferred
    CONSTRAINT PK_EntityStruct PRIMARY KEY (esuID)
);

CREATE TABLE Entity (
    entID int NOT NULL,  -- inferred
    entLangTextID char(32),
    ent_sqcID char(32),  -- inferred
    CONSTRAINT PK_Entity PRIMARY KEY (entID)
);

-- Merged by the update library only; it shares the prefix esu with EntityStruct but is a table of its own.
CREATE TABLE EntitySuperior (
    esuLangTextID char(32) NOT NULL,  -- inferred
    CONSTRAINT PK_EntitySuperior PRIMARY KEY (esuLangTextID)
);

CREATE TABLE EntityInferior (
    eniID char(32) NOT NULL,  -- inferred: the table is merged by the update library only and no column is named
    CONSTRAINT PK_EntityInferior PRIMARY KEY (eniID)
);

CREATE TABLE Esu2Strt (
    e2sID char(32) NOT NULL,  -- inferred: the table is merged by the update library only and no column is named
    CONSTRAINT PK_Esu2Strt PRIMARY KEY (e2sID)
);

CREATE TABLE EntityExtenders (
    eexID char(32) NOT NULL,
    eex_entID int,  -- stated char(32), but Entity.entID and EntityItem.eit_entID are integers (written unquoted)
    eexOrder int,  -- inferred
    eexIntName varchar(100),  -- inferred
    eexTableName varchar(100),  -- inferred
    CONSTRAINT PK_EntityExtenders PRIMARY KEY (eexID)
);
CREATE INDEX IX_EntityExtenders_eexIntName ON EntityExtenders (eexIntName);

CREATE TABLE EntityExtenderItems (
    eeiID char(32) NOT NULL,
    eei_eexID char(32),
    eeiOrder int,  -- inferred
    eeiType smallint,  -- inferred
    eeiIntName varchar(100),  -- inferred
    eeiEditable bit,
    eei_sqcID char(32),
    eeiDefValue varchar(255),  -- inferred
    eeiMandatory bit,
    eeiPosition varchar(255),  -- inferred
    CONSTRAINT PK_EntityExtenderItems PRIMARY KEY (eeiID)
);
CREATE INDEX IX_EntityExtenderItems_eei_eexID ON EntityExtenderItems (eei_eexID);

CREATE TABLE CatalogueItem (
    catId char(32) NOT NULL,
    cat_cistId int,
    catUserCode varchar(50),  -- inferred
    cat_nrgId char(32),  -- inferred
    catCode varchar(50),  -- inferred
    catCode2 varchar(50),  -- inferred
    catName3 varchar(100),  -- inferred
    catMarkLabel varchar(100),  -- inferred
    catDefault_ccId int,
    catDefault_uomId int,  -- inferred
    catDefaultQty decimal(18,6),  -- inferred
    cat_ciutId int,  -- inferred
    cat_catsId char(32),  -- inferred
    cat_catgId char(32),
    cat_catlId char(32),  -- inferred
    catValidityDateFrom datetime,  -- inferred
    catValidityDateTo datetime,  -- inferred
    catNote varchar(max),  -- inferred
    catMetricsReadings_uomId int,  -- inferred
    catIsVariant bit,
    catIsBalance bit,
    catIsFailure bit,
    catIsStockReceive bit,
    catIsStockMove bit,
    catIsMetricsReadings bit,
    catIsMeasurement bit,
    catIsReasonMandatory bit,  -- inferred
    catImport bit,
    catRepas bit,
    catHasSerialNo bit,
    catChangeLocation bit,
    catCategory varchar(10),  -- inferred
    catDimension varchar(100),  -- inferred
    catTechParam1 varchar(100),  -- inferred
    catTechParam2 varchar(100),  -- inferred
    catTechParam3 varchar(100),  -- inferred
    catTechParam4 varchar(100),  -- inferred
    catTechParam5 varchar(100),  -- inferred
    catDrawingNumber varchar(100),  -- inferred
    catPrice money,  -- inferred
    catWeight decimal(18,4),  -- inferred
    catBalance decimal(18,4),  -- inferred
    catMinBalance decimal(18,4),  -- inferred
    catSerialNo varchar(100),  -- inferred
    catYearManufacture varchar(10),  -- inferred
    catControlSystem varchar(100),  -- inferred
    catPower varchar(100),  -- inferred
    catProtection varchar(100),  -- inferred
    catInput varchar(100),  -- inferred
    catExcludedDate datetime,  -- inferred
    catWarrantyDate datetime,  -- inferred
    catGeoLatitude float,  -- inferred
    catGeoLongitude float,  -- inferred
    CONSTRAINT PK_CatalogueItem PRIMARY KEY (catId)
);
-- The user code identifies an item to people: one item per code (the code regeneration drops and
-- re-creates this index by its name).
CREATE UNIQUE INDEX IX_CatalogueItemCatUserCode ON CatalogueItem (catUserCode);
CREATE INDEX IX_CatalogueItem_catCode ON CatalogueItem (catCode);
CREATE INDEX IX_CatalogueItem_cat_catgId ON CatalogueItem (cat_catgId);
CREATE INDEX IX_CatalogueItem_cat_catlId ON CatalogueItem (cat_catlId);
CREATE INDEX IX_CatalogueItem_cat_cistId ON CatalogueItem (cat_cistId);
-- The items that take readings or measurements (the meter-node list) found without reading every
-- item's row.
CREATE INDEX IX_CatalogueItem_catIsMetricsReadings_catIsMeasurement_catId ON CatalogueItem (catIsMetricsReadings, catIsMeasurement, catId);

CREATE TABLE CatItemRole (
    cirId char(32) NOT NULL,
    cir_ccId int,  -- inferred
    cir_catId char(32),  -- inferred
    cirCatBinding bit,  -- inferred
    cirCode varchar(50),  -- inferred
    cir_nrgId char(32),  -- inferred
    cirUserCode varchar(50),  -- inferred
    cirQty decimal(18,6),  -- inferred
    cir_uomId int,  -- inferred
    cirNormQty decimal(18,9),  -- inferred
    cirNorm_uomId int,  -- inferred
    cirDownTime bit,  -- inferred
    cirLimitDownTime datetime,  -- inferred
    cir_cocId char(32),  -- inferred
    cirAutoGen bit,  -- inferred
    cirNote varchar(max),  -- inferred
    cirDesc varchar(max),  -- inferred
    cirGeoLatitude float,  -- inferred
    cirGeoLongitude float,  -- inferred
    CONSTRAINT PK_CatItemRole PRIMARY KEY (cirId)
);
-- The nodes of an item with their keys, read from the index alone.
CREATE INDEX IX_CatItemRole_cir_catId_cirId ON CatItemRole (cir_catId, cirId);
CREATE INDEX IX_CatItemRole_cir_ccId ON CatItemRole (cir_ccId);
CREATE INDEX IX_CatItemRole_cirCode ON CatItemRole (cirCode);

-- Rights on production-line nodes: a row makes a node and everything below it in 45001 read-only or
-- hidden for one user or for the members of one group while the row is valid (NULL dates are open).
CREATE TABLE CatItemRoleRight (  -- inferred
    crrID char(32) NOT NULL DEFAULT REPLACE(NEWID(),'-',''),  -- inferred
    crr_cirId char(32) NOT NULL,  -- inferred
    crr_usgID char(32) NOT NULL,  -- inferred: a user or a group of _UsersGroups
    crrReadOnly bit NOT NULL DEFAULT 0,  -- inferred
    crrHidden bit NOT NULL DEFAULT 0,  -- inferred
    crrValidFrom datetime,  -- inferred
    crrValidTo datetime,  -- inferred
    CONSTRAINT PK_CatItemRoleRight PRIMARY KEY (crrID)
);
CREATE INDEX IX_CatItemRoleRight_crr_cirId ON CatItemRoleRight (crr_cirId);
CREATE INDEX IX_CatItemRoleRight_crr_usgID ON CatItemRoleRight (crr_usgID);

-- Rows from which new catalogue items are made: the columns a source fills are named like the
-- item's columns (key, register and user code never come from a source); Zavedeno marks a row
-- already used.
CREATE TABLE CatalogueSource (  -- inferred
    catsrcId char(32) NOT NULL,  -- inferred
    Zavedeno bit,  -- inferred
    cat_cistId int,  -- inferred
    catCode varchar(50),  -- inferred
    catCode2 varchar(50),  -- inferred
    catName3 varchar(100),  -- inferred
    catMarkLabel varchar(100),  -- inferred
    catDefault_ccId int,  -- inferred
    catDefault_uomId int,  -- inferred
    catDefaultQty decimal(18,6),  -- inferred
    cat_catgId char(32),  -- inferred
    cat_catlId char(32),  -- inferred
    catNote varchar(max),  -- inferred
    catCategory varchar(10),  -- inferred
    catDimension varchar(100),  -- inferred
    catTechParam1 varchar(100),  -- inferred
    catTechParam2 varchar(100),  -- inferred
    catTechParam3 varchar(100),  -- inferred
    catDrawingNumber varchar(100),  -- inferred
    catPrice money,  -- inferred
    catWeight decimal(18,4),  -- inferred
    CONSTRAINT PK_CatalogueSource PRIMARY KEY (catsrcId)
);

-- Change log of production-line nodes, written by triggers (embedded/cat_item_role_log.sql); the program only sets the approval.
CREATE TABLE CatItemRoleLog (
    cirlId char(32) NOT NULL,  -- inferred
    cirlApprovedBy varchar(100),  -- inferred
    cirlApprovedWhen datetime,  -- inferred
    cirl_cirId char(32),  -- inferred: the logged node
    cirlType char(1),  -- inferred: "I" insert, "U" update, "D" delete
    cirlWhen datetime,  -- inferred: server time of the change
    cirlCode varchar(50),  -- inferred: node code after the change (before it for a delete)
    CONSTRAINT PK_CatItemRoleLog PRIMARY KEY (cirlId)
);
CREATE INDEX IX_CatItemRoleLog_cirl_cirId ON CatItemRoleLog (cirl_cirId);

CREATE TABLE CirFrequency (
    cirfId char(32) NOT NULL,
    cirf_cirId char(32),  -- inferred
    cirfType int,  -- inferred
    cirfFrequency decimal(18,9),  -- inferred
    cirfFrequency2 decimal(18,9),  -- inferred
    cirf_uomId int,  -- inferred
    cirfTolerance decimal(18,6),  -- inferred
    cirfPriority int,  -- inferred
    cirfMetricsReadings_cirId char(32),  -- inferred
    CONSTRAINT PK_CirFrequency PRIMARY KEY (cirfId)
);
CREATE INDEX IX_CirFrequency_cirf_cirId ON CirFrequency (cirf_cirId);

CREATE TABLE CatComponent (
    ccId int NOT NULL,  -- inferred
    ccLangTextId char(32),  -- inferred
    cc_cistId int,  -- inferred
    cc_uomId int,  -- inferred
    ccImage varbinary(max),  -- inferred
    ccIsCatalogueItem bit,  -- inferred
    ccIsPhantom bit,  -- inferred
    ccStyleName varchar(50),  -- inferred
    ccIsUserRoot bit,  -- inferred
    ccIsVariant bit,  -- inferred
    ccIsCatQuantity bit,  -- inferred
    ccNode bit,  -- inferred
    ccIsStock bit,  -- inferred
    CONSTRAINT PK_CatComponent PRIMARY KEY (ccId)
);

CREATE TABLE CatComponentRule (
    ccrId int IDENTITY(1,1) NOT NULL,  -- inferred
    ccr_csId int,  -- inferred
    ccrSuperior_ccId int,  -- inferred
    ccrInferior_ccId int,  -- inferred
    CONSTRAINT PK_CatComponentRule PRIMARY KEY (ccrId)
);
CREATE INDEX IX_CatComponentRule_ccr_csId_ccrInferior_ccId ON CatComponentRule (ccr_csId, ccrInferior_ccId);

CREATE TABLE CatComponent2CatStructure (
    cc2csId int IDENTITY(1,1) NOT NULL,  -- inferred
    cc2cs_csId int,  -- inferred
    cc2cs_ccId int,  -- inferred
    CONSTRAINT PK_CatComponent2CatStructure PRIMARY KEY (cc2csId),
    CONSTRAINT UQ_CatComponent2CatStructure_cc2cs_csId_cc2cs_ccId UNIQUE (cc2cs_csId, cc2cs_ccId)
);

CREATE TABLE CatStructure (
    csId int NOT NULL,  -- inferred
    csLangTextId char(32),  -- inferred
    cs_cstId int,  -- inferred
    csPrimary bit,  -- inferred
    csOrder int,  -- inferred
    CONSTRAINT PK_CatStructure PRIMARY KEY (csId)
);

CREATE TABLE CatStructureType (
    cstId int NOT NULL,  -- inferred
    cstLangTextID char(32),  -- inferred
    CONSTRAINT PK_CatStructureType PRIMARY KEY (cstId)
);

CREATE TABLE CatItemStandType (
    cistId int NOT NULL,  -- inferred
    cistLangTextID char(32),  -- inferred
    cist_uomstId int,  -- inferred
    cistListFormName varchar(100),  -- inferred
    cistCatgListFormName varchar(100),  -- inferred
    cistSubject bit,  -- inferred
    CONSTRAINT PK_CatItemStandType PRIMARY KEY (cistId)
);

CREATE TABLE CatItemUserType (
    ciutId int NOT NULL,  -- inferred
    ciutLangTextId char(32),  -- inferred
    CONSTRAINT PK_CatItemUserType PRIMARY KEY (ciutId)
);

CREATE TABLE CatGroup (
    catgId char(32) NOT NULL,
    catgParent_catgId char(32),  -- inferred
    catg_cistId int,  -- inferred
    CONSTRAINT PK_CatGroup PRIMARY KEY (catgId)
);
CREATE INDEX IX_CatGroup_catgParent_catgId ON CatGroup (catgParent_catgId);

CREATE TABLE CatLocation (
    catlId char(32) NOT NULL,  -- inferred
    catlParent_catlId char(32),  -- inferred
    catl_nrgID char(32),  -- inferred
    catlUserCode varchar(50),  -- inferred
    CONSTRAINT PK_CatLocation PRIMARY KEY (catlId)
);
CREATE INDEX IX_CatLocation_catlParent_catlId ON CatLocation (catlParent_catlId);

CREATE TABLE CatStatus (
    catsId char(32) NOT NULL,
    CONSTRAINT PK_CatStatus PRIMARY KEY (catsId)
);

CREATE TABLE Catg2Cat (
    c2cID char(32) NOT NULL,
    c2c_catId char(32),  -- inferred
    c2c_catgId char(32),  -- inferred
    CONSTRAINT PK_Catg2Cat PRIMARY KEY (c2cID)
);
CREATE INDEX IX_Catg2Cat_c2c_catId ON Catg2Cat (c2c_catId);
CREATE INDEX IX_Catg2Cat_c2c_catgId ON Catg2Cat (c2c_catgId);

CREATE TABLE Catg2Usg (
    c2uID char(32) NOT NULL,
    c2u_catgId char(32),  -- inferred
    c2u_usgID char(32),  -- inferred
    c2uEditable bit,  -- inferred
    c2uVisible bit,  -- inferred
    CONSTRAINT PK_Catg2Usg PRIMARY KEY (c2uID)
);
CREATE INDEX IX_Catg2Usg_c2u_catgId ON Catg2Usg (c2u_catgId);

CREATE TABLE Cat2Cat (
    cat2catId int NOT NULL,  -- inferred
    cat2catSuperior_catId char(32),  -- inferred
    cat2catInferior_catId char(32),  -- inferred
    CONSTRAINT PK_Cat2Cat PRIMARY KEY (cat2catId)
);
CREATE INDEX IX_Cat2Cat_cat2catSuperior_catId ON Cat2Cat (cat2catSuperior_catId);
CREATE INDEX IX_Cat2Cat_cat2catInferior_catId ON Cat2Cat (cat2catInferior_catId);

CREATE TABLE UOM (
    uomId int NOT NULL,  -- inferred
    uomLangTextId char(32),  -- inferred
    CONSTRAINT PK_UOM PRIMARY KEY (uomId)
);

CREATE TABLE UOMStandType (
    uomstId int NOT NULL,  -- inferred
    uomstLangTextID char(32),  -- inferred
    CONSTRAINT PK_UOMStandType PRIMARY KEY (uomstId)
);

CREATE TABLE Uom2UomStandType (
    uom2uomstId int NOT NULL,  -- inferred
    uom2uomst_uomId int,  -- inferred
    uom2uomst_uomstId int,  -- inferred
    CONSTRAINT PK_Uom2UomStandType PRIMARY KEY (uom2uomstId)
);

CREATE TABLE U2U (
    u2uId int NOT NULL,  -- inferred
    u2u_uomId int,  -- inferred
    u2uParent_uomId int,  -- inferred
    u2uFactor decimal(18,6),  -- inferred: how many u2u_uomId make one u2uParent_uomId (60 minutes an hour)
    CONSTRAINT PK_U2U PRIMARY KEY (u2uId)
);

CREATE TABLE CostCentre (
    cocId char(32) NOT NULL,
    CONSTRAINT PK_CostCentre PRIMARY KEY (cocId)
);

CREATE TABLE WorkType (
    wrtID char(32) NOT NULL,
    wrtPrevention bit,  -- inferred
    wrtOrder int,  -- inferred
    CONSTRAINT PK_WorkType PRIMARY KEY (wrtID)
);

CREATE TABLE WorkTypeReason (
    worID char(32) NOT NULL,
    wor_wrtID char(32),  -- inferred
    worSpecial bit,  -- inferred
    CONSTRAINT PK_WorkTypeReason PRIMARY KEY (worID)
);
CREATE INDEX IX_WorkTypeReason_wor_wrtID ON WorkTypeReason (wor_wrtID);

CREATE TABLE WorkType2Catg (
    wt2catgID char(32) NOT NULL,
    wt2catg_catgID char(32),  -- inferred
    wt2catg_wrtID char(32),  -- inferred
    wt2catgDefault bit NOT NULL DEFAULT 0,  -- inferred: the group's default work type
    CONSTRAINT PK_WorkType2Catg PRIMARY KEY (wt2catgID)
);
CREATE INDEX IX_WorkType2Catg_wt2catg_catgID ON WorkType2Catg (wt2catg_catgID);

CREATE TABLE WorkTypeReason2Catg (
    wor2catgID char(32) NOT NULL,
    wor2catg_catgID char(32),  -- inferred
    wor2catg_worID char(32),  -- inferred
    wor2catgValidFrom datetime,  -- inferred: NULL is open
    wor2catgValidTo datetime,  -- inferred: NULL is open
    CONSTRAINT PK_WorkTypeReason2Catg PRIMARY KEY (wor2catgID)
);
CREATE INDEX IX_WorkTypeReason2Catg_wor2catg_catgID ON WorkTypeReason2Catg (wor2catg_catgID);

CREATE TABLE Resources (
    resId char(32) NOT NULL,
    res_rcId int,  -- inferred
    res_subId char(32),  -- inferred
    res_usgID char(32),  -- inferred
    res_cocId char(32),  -- inferred
    resCode varchar(50),  -- inferred
    resBarCode varchar(50),  -- inferred
    resImage varbinary(max),  -- inferred
    resKiosekBtns varchar(max),  -- inferred
    resSubBinding bit,  -- inferred
    CONSTRAINT PK_Resources PRIMARY KEY (resId)
);
CREATE INDEX IX_Resources_res_usgID ON Resources (res_usgID);
CREATE INDEX IX_Resources_res_subId ON Resources (res_subId);

CREATE TABLE ResComponent (
    rcId int NOT NULL,  -- inferred
    rc_rsdtId int,  -- inferred
    rcLangTextId char(32),  -- inferred
    rcImage varbinary(max),  -- inferred
    rcStyleName varchar(50),  -- inferred
    rcIsUserRoot bit,  -- inferred
    CONSTRAINT PK_ResComponent PRIMARY KEY (rcId)
);

CREATE TABLE ResComponentRule (
    rcrId int IDENTITY(1,1) NOT NULL,  -- inferred
    rcr_rsId int,  -- inferred
    rcrSuperior_rcId int,  -- inferred
    rcrInferior_rcId int,  -- inferred
    CONSTRAINT PK_ResComponentRule PRIMARY KEY (rcrId)
);
CREATE INDEX IX_ResComponentRule_rcr_rsId_rcrInferior_rcId ON ResComponentRule (rcr_rsId, rcrInferior_rcId);

CREATE TABLE ResComponent2ResStructure (
    rc2rsId int IDENTITY(1,1) NOT NULL,  -- inferred
    rc2rs_rsId int,  -- inferred
    rc2rs_rcId int,  -- inferred
    CONSTRAINT PK_ResComponent2ResStructure PRIMARY KEY (rc2rsId),
    CONSTRAINT UQ_ResComponent2ResStructure_rc2rs_rsId_rc2rs_rcId UNIQUE (rc2rs_rsId, rc2rs_rcId)
);

CREATE TABLE ResStructure (
    rsId int NOT NULL,  -- inferred
    rsLangTextId char(32),  -- inferred
    rs_rstId int,  -- inferred
    rsPrimary bit,  -- inferred
    rsOrder int,  -- inferred
    CONSTRAINT PK_ResStructure PRIMARY KEY (rsId)
);

CREATE TABLE ResStructureType (
    rstId int NOT NULL,  -- inferred
    rstLangTextID char(32),  -- inferred
    CONSTRAINT PK_ResStructureType PRIMARY KEY (rstId)
);

CREATE TABLE ResStandType (
    rsdtId int NOT NULL,  -- inferred
    rsdtLangTextID char(32),  -- inferred
    rsdtIsTrGroup bit,  -- inferred
    rsdtIsTrRes bit,  -- inferred
    rsdtIsTrInstanceRes bit,  -- inferred
    rsdtIsUndef bit,  -- inferred
    CONSTRAINT PK_ResStandType PRIMARY KEY (rsdtId)
);

CREATE TABLE ResRate (
    rrId int NOT NULL,  -- inferred
    rr_resId char(32),  -- inferred
    rrRate money,  -- inferred: the price of one rr_uomId of the resource's work
    rr_uomId int DEFAULT 2,  -- inferred: the unit the rate is per (2, the hour)
    rrValidFrom datetime,  -- inferred: NULL is open
    rrValidTo datetime,  -- inferred: NULL is open
    CONSTRAINT PK_ResRate PRIMARY KEY (rrId)
);
CREATE INDEX IX_ResRate_rr_resId ON ResRate (rr_resId, rrValidFrom);

CREATE TABLE Res2CatItemRole (
    r2cId char(32) NOT NULL DEFAULT REPLACE(NEWID(),'-',''),  -- inferred
    r2c_cirId char(32),  -- inferred
    r2c_resId char(32),  -- inferred
    r2cDefault bit,  -- inferred
    r2cCoordinator bit,  -- inferred
    r2cCoaction bit,  -- inferred
    r2cApproveStart bit,  -- inferred
    r2cApproveFinish bit,  -- inferred
    r2c_ttId int,  -- inferred
    r2c_tsitId int,  -- inferred
    CONSTRAINT PK_Res2CatItemRole PRIMARY KEY (r2cId)
);
CREATE INDEX IX_Res2CatItemRole_r2c_cirId ON Res2CatItemRole (r2c_cirId);
CREATE INDEX IX_Res2CatItemRole_r2c_resId ON Res2CatItemRole (r2c_resId);

CREATE TABLE Subjects (
    subId char(32) NOT NULL,
    subParent_subId char(32),  -- inferred
    sub_substId int,  -- inferred
    sub_rcId int,  -- inferred
    subRegisterCode varchar(50),  -- inferred
    subVatRegisterCode varchar(50),  -- inferred
    subOrgCode varchar(50),  -- inferred
    subName varchar(200),  -- inferred
    subShortName varchar(50),  -- inferred
    subEmail varchar(100),  -- inferred
    subWww varchar(100),  -- inferred
    subFax varchar(50),  -- inferred
    subMobile varchar(50),  -- inferred
    subPhone varchar(50),  -- inferred
    subCountry varchar(50),  -- inferred
    subPlace varchar(100),  -- inferred
    subStreet varchar(100),  -- inferred
    subZipCode varchar(20),  -- inferred
    subRegister varchar(200),  -- inferred
    subAccount varchar(50),  -- inferred
    subBank varchar(100),  -- inferred
    subAutomaticSend bit,  -- inferred
    CONSTRAINT PK_Subjects PRIMARY KEY (subId)
);
CREATE INDEX IX_Subjects_subParent_subId ON Subjects (subParent_subId);

CREATE TABLE SubStandType (
    substId int NOT NULL,  -- inferred
    substLangTextId char(32),  -- inferred
    substCatalogue bit,  -- inferred
    CONSTRAINT PK_SubStandType PRIMARY KEY (substId)
);

CREATE TABLE Sub2Cat (
    s2cId char(32) NOT NULL,
    s2c_subId char(32),  -- inferred
    s2c_catId char(32),  -- inferred
    s2c_s2ctId int,  -- inferred
    s2c_ctsID char(32),  -- inferred
    s2cCode varchar(50),  -- inferred
    s2c_uomId int,  -- inferred
    s2cDefault bit,  -- inferred
    s2cLastPurchPrice money,  -- inferred
    s2cLastPurchDate datetime,  -- inferred
    s2cValidFrom datetime,  -- inferred
    s2cValidTill datetime,  -- inferred
    CONSTRAINT PK_Sub2Cat PRIMARY KEY (s2cId)
);
CREATE INDEX IX_Sub2Cat_s2c_catId ON Sub2Cat (s2c_catId);
CREATE INDEX IX_Sub2Cat_s2c_subId ON Sub2Cat (s2c_subId);

CREATE TABLE Sub2CatType (
    s2ctId int NOT NULL,  -- inferred
    s2ctLangTextId char(32),  -- inferred
    CONSTRAINT PK_Sub2CatType PRIMARY KEY (s2ctId)
);

CREATE TABLE Contracts (
    ctsId char(32) NOT NULL,
    cts_subId char(32),  -- inferred
    ctsContractor_subId char(32),  -- inferred
    ctsContact_subId char(32),  -- inferred
    cts_nrgId char(32),  -- inferred
    ctsCode varchar(50),  -- inferred
    ctsCodeIS varchar(50),  -- inferred
    cts_stiId char(32),  -- inferred
    ctsWhoChangedStatus varchar(100),  -- inferred
    ctsWhenChangedStatus datetime,  -- inferred
    ctsActiveFrom datetime,  -- inferred
    ctsValidTill datetime,  -- inferred
    ctsName varchar(200),  -- inferred
    ctsDesc varchar(max),  -- inferred
    ctsInvoiceFirst datetime,  -- inferred
    ctsInvoiceFreq int,  -- inferred
    ctsExtInfo varchar(255),  -- inferred
    CONSTRAINT PK_Contracts PRIMARY KEY (ctsId)
);
CREATE INDEX IX_Contracts_cts_subId ON Contracts (cts_subId);

CREATE TABLE StatusInt (
    stiId char(32) NOT NULL,
    CONSTRAINT PK_StatusInt PRIMARY KEY (stiId)
);

CREATE TABLE PriorityReg (
    prgId int NOT NULL,  -- inferred
    prgLangTextID char(32),  -- inferred
    prg_prgtId int,  -- inferred
    CONSTRAINT PK_PriorityReg PRIMARY KEY (prgId)
);

CREATE TABLE Transactions (
    trId char(32) NOT NULL,
    tr_ttId int,
    tr_tsitId int,
    tr_tsetId int,
    tr_tseId int,
    tr_cirId char(32),
    tr_nrgId char(32),
    trADocNo varchar(50),  -- inferred
    trDocGroup varchar(50),  -- inferred
    trADate datetime,  -- inferred
    trATime datetime,
    trBDate datetime,  -- inferred
    trBTime datetime,
    trDeadline bit,
    trDuration datetime,
    trVariance decimal(18,6),  -- inferred
    trVariance_uomId int,  -- inferred
    trNormQty decimal(18,6),  -- inferred
    trNorm_uomID int,  -- inferred
    trRate decimal(18,6),  -- inferred
    trAQuantity int,
    trBQuantity int,
    trAUom_uomId int,
    trBUom_uomId int,
    trCatQuantity decimal(18,6),  -- inferred
    trUndef_catId char(32),
    trVariant_cirId char(32),
    trA_resId char(32),
    trB_resId char(32),
    trC_resId char(32),
    trA_subId char(32),
    trB_subId char(32),
    trC_subId char(32),
    tr_prgId int,
    tr_wrtId char(32),  -- stated int, but WorkType.wrtID is a 32-hex id; joins need char(32)
    tr_worId char(32),  -- stated int, but WorkTypeReason.worID is a 32-hex id; joins need char(32)
    trPrice decimal(18,6),  -- inferred
    trStockGroup varchar(50),  -- inferred
    tr_catlId char(32),
    trProject_trId char(32),
    trNote varchar(max),  -- inferred
    trDesc varchar(max),  -- inferred
    trMetricsReading decimal(18,6),  -- inferred
    trMetricsReadingReset bit,
    tr_usgID char(32),
    trWhoChangedStatus varchar(100),  -- inferred
    trWhenChangedStatus datetime,
    CONSTRAINT PK_Transactions PRIMARY KEY (trId)
);
CREATE INDEX IX_Transactions_tr_cirId_trADate ON Transactions (tr_cirId, trADate);
CREATE INDEX IX_Transactions_tr_ttId_trADate ON Transactions (tr_ttId, trADate);
-- Lists of one kind and status newest first (closed downtimes, open requests) read in index order.
CREATE INDEX IX_Transactions_tr_ttId_tr_tsitId_trADate ON Transactions (tr_ttId, tr_tsitId, trADate DESC, trATime);
CREATE INDEX IX_Transactions_tr_tseId ON Transactions (tr_tseId);
-- The documents list in number order with a filter of kind and date: rows the filter drops are
-- skipped in the index, without reading each document.
CREATE INDEX IX_Transactions_trADocNo_tr_ttId_trADate ON Transactions (trADocNo, tr_ttId, trADate);
CREATE INDEX IX_Transactions_trB_resId ON Transactions (trB_resId);
CREATE INDEX IX_Transactions_trProject_trId ON Transactions (trProject_trId);
-- Deleting a node clears the documents that name it as their variant.
CREATE INDEX IX_Transactions_trVariant_cirId ON Transactions (trVariant_cirId);

CREATE TABLE TranType (
    ttId int NOT NULL,  -- inferred
    ttLangTextID char(32),  -- inferred
    CONSTRAINT PK_TranType PRIMARY KEY (ttId)
);

CREATE TABLE TranTypeRule (
    ttrId int NOT NULL,  -- inferred
    ttrSuperior_ttId int,  -- inferred
    ttrInferior_ttId int,  -- inferred
    ttrInferior_tsitId int,  -- inferred
    ttrBalCompleted_tsetId int,  -- inferred
    ttrBalIncompleted_tsetId int,  -- inferred
    ttrRowNo int,  -- inferred
    CONSTRAINT PK_TranTypeRule PRIMARY KEY (ttrId)
);
CREATE INDEX IX_TranTypeRule_ttrSuperior_ttId ON TranTypeRule (ttrSuperior_ttId);

CREATE TABLE TranStatusIntType (
    tsitId int NOT NULL,  -- inferred
    tsitLangTextId char(32),  -- inferred
    tsitRestrictedUse bit,  -- inferred
    tsitSignedOnly bit,  -- inferred
    CONSTRAINT PK_TranStatusIntType PRIMARY KEY (tsitId)
);

CREATE TABLE TranStatusExtType (
    tsetId int NOT NULL,  -- inferred
    tsetLangTextID char(32),  -- inferred
    CONSTRAINT PK_TranStatusExtType PRIMARY KEY (tsetId)
);

-- Group status of related documents; a document inserted without one gets its own row (embedded/tran_status_ext.sql).
CREATE TABLE TranStatusExt (
    tseId int NOT NULL,
    tse_tsetId int,  -- inferred
    CONSTRAINT PK_TranStatusExt PRIMARY KEY (tseId)
);

CREATE TABLE TranActionException (
    tactId int NOT NULL,  -- inferred
    tact_ttID int,  -- inferred
    tact_tsitId int,  -- inferred
    tact_tsetId int,  -- inferred
    tactUpdate bit,  -- inferred
    tactDelete bit,  -- inferred
    CONSTRAINT PK_TranActionException PRIMARY KEY (tactId),
    CONSTRAINT UQ_TranActionException_tact_ttID_tact_tsitId_tact_tsetId UNIQUE (tact_ttID, tact_tsitId, tact_tsetId)
);

CREATE TABLE TranMeasure (
    trmId char(32) NOT NULL,
    trm_cirId char(32),  -- inferred
    trmMeasure_cirId char(32),  -- inferred
    trm_ttId int,  -- inferred
    CONSTRAINT PK_TranMeasure PRIMARY KEY (trmId)
);
CREATE INDEX IX_TranMeasure_trm_cirId ON TranMeasure (trm_cirId);

CREATE TABLE TranStructure (
    tsId int NOT NULL,  -- inferred
    tsLangTextID char(32),  -- inferred
    CONSTRAINT PK_TranStructure PRIMARY KEY (tsId)
);
