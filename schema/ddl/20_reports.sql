-- Report metadata: definitions, their datasets, texts, kinds, folders and sort groups.
-- Keys are char(32) texts of 32 upper-case hexadecimal digits unless stated otherwise.
-- Types marked "inferred" are not fixed by any writer of the table; they follow the naming rules.

CREATE TABLE _Reports (
    repID char(32) NOT NULL,
    rep_otgID char(32),  -- inferred
    rep_rptID int,
    rep_frmID char(32),
    repTemplate varbinary(max),  -- inferred
    repExtInfo varchar(max),  -- inferred
    rep_folID char(32),  -- inferred
    repNote varchar(max),  -- inferred
    repCreated datetime,  -- inferred
    repCrtUser varchar(100),  -- inferred
    repModified datetime,  -- inferred
    repModUser varchar(100),  -- inferred
    repValid bit NOT NULL DEFAULT 1,
    repLastUpdated datetime DEFAULT GETDATE(),  -- inferred
    repAvoidEditExport bit,
    rep_sqcID char(32),  -- inferred
    repLastGenID int,  -- inferred
    rep_pkgID char(32),  -- inferred
    repDelUser varchar(100),  -- inferred
    repLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_Reports PRIMARY KEY (repID)
);
CREATE INDEX IX_Reports_rep_frmID ON _Reports (rep_frmID);
CREATE INDEX IX_Reports_rep_folID ON _Reports (rep_folID);

CREATE TABLE _Reports2DataSets (
    rep2dst_repID char(32) NOT NULL,  -- inferred
    rep2dst_dstID char(32) NOT NULL,  -- inferred
    rep2dstDefault bit,
    rep2dstValid bit NOT NULL DEFAULT 1,  -- inferred
    rep2dstLastUpdated datetime DEFAULT GETDATE(),  -- inferred
    rep2dstLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_Reports2DataSets PRIMARY KEY (rep2dst_repID, rep2dst_dstID),
    CONSTRAINT FK_Reports2DataSets_rep2dst_repID FOREIGN KEY (rep2dst_repID) REFERENCES _Reports (repID),
    CONSTRAINT FK_Reports2DataSets_rep2dst_dstID FOREIGN KEY (rep2dst_dstID) REFERENCES _DataSets (dstID)
);
CREATE INDEX IX_Reports2DataSets_rep2dst_dstID ON _Reports2DataSets (rep2dst_dstID);

CREATE TABLE _ReportTextsLang (
    rtlID char(32) NOT NULL,  -- inferred
    rtl_frcID char(32),  -- inferred
    rtl_lngID int,  -- inferred
    rtlText varchar(max),  -- inferred
    rtlLastUpdated datetime DEFAULT GETDATE(),  -- inferred
    rtlValid bit NOT NULL DEFAULT 1,  -- inferred
    rtlLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_ReportTextsLang PRIMARY KEY (rtlID),
    CONSTRAINT UQ_ReportTextsLang_rtl_frcID_rtl_lngID UNIQUE (rtl_frcID, rtl_lngID)
);

CREATE TABLE _ReportType (
    rptID int NOT NULL,
    rptName varchar(100),  -- inferred
    rptValid bit NOT NULL DEFAULT 1,  -- inferred: every metadata table carries it
    rptLastUpdated datetime DEFAULT GETDATE(),  -- inferred: every metadata table carries it
    rptLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_ReportType PRIMARY KEY (rptID)
);

CREATE TABLE _Folders (
    folID char(32) NOT NULL,  -- inferred
    folParent_folID char(32),  -- inferred
    folOrder int,
    folLastUpdated datetime DEFAULT GETDATE(),  -- inferred
    folValid bit NOT NULL DEFAULT 1,  -- inferred: every metadata table carries it
    folLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_Folders PRIMARY KEY (folID)
);
CREATE INDEX IX_Folders_folParent_folID ON _Folders (folParent_folID);

CREATE TABLE _OrderByGroup (
    obgID char(32) NOT NULL,  -- inferred
    obgObjectID char(32),  -- inferred
    obgDefault bit,
    obgValid bit NOT NULL DEFAULT 1,  -- inferred
    obgLastUpdated datetime DEFAULT GETDATE(),  -- inferred
    obgLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_OrderByGroup PRIMARY KEY (obgID)
);
CREATE INDEX IX_OrderByGroup_obgObjectID ON _OrderByGroup (obgObjectID);

CREATE TABLE _OrderByItems (
    obiID char(32) NOT NULL,  -- inferred
    obi_obgID char(32),  -- inferred
    obiDataSet varchar(100),  -- inferred
    obiOrderBy varchar(255),  -- inferred
    obiValid bit NOT NULL DEFAULT 1,  -- inferred
    obiLastUpdated datetime DEFAULT GETDATE(),  -- inferred
    obiLastNodeID int DEFAULT 0,  -- inferred: every metadata table carries it
    CONSTRAINT PK_OrderByItems PRIMARY KEY (obiID)
);
CREATE INDEX IX_OrderByItems_obi_obgID ON _OrderByItems (obi_obgID);
