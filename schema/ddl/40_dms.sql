-- Document management: documents, versions, groups and types.
-- Keys are char(32) texts of 32 upper-case hexadecimal digits unless stated otherwise.
-- Types marked "inferred" are not fixed by any writer of the table; they follow the naming rules.

CREATE TABLE DMSDocument (
    dmsdID char(32) NOT NULL,
    dmsdFileName varchar(100),  -- inferred
    dmsd_dmstID char(32),  -- inferred
    dmsd_dmsgID char(32),  -- inferred
    dmsdCurrVerNo int,  -- inferred
    dmsdCode varchar(50),  -- inferred
    dmsd_nrgId char(32),  -- inferred
    dmsdCreated datetime,  -- inferred
    dmsdCreatedBy varchar(100),  -- inferred
    dmsdLastUpdated datetime,  -- inferred
    dmsd_dstgGroupID char(32),  -- inferred
    dmsdSigning varchar(max),  -- inferred
    dmsdSigned bit,
    CONSTRAINT PK_DMSDocument PRIMARY KEY (dmsdID)
);
CREATE INDEX IX_DMSDocument_dmsd_dmsgID ON DMSDocument (dmsd_dmsgID);

CREATE TABLE DMSDocVersion (
    dmsvID char(32) NOT NULL,
    dmsv_dmsdID char(32),  -- inferred
    dmsvVerNo int,  -- inferred
    dmsvRowState smallint,  -- inferred
    dmsvCheckedInSign varchar(200),  -- the sign of who stored this content
    dmsvCheckedInDate datetime,  -- inferred
    dmsvCheckedOutSign varchar(200),  -- the sign of who checked the version out
    dmsvCheckedOutDate datetime,  -- inferred
    dmsvLastUpdated datetime,  -- inferred
    dmsvFileSize bigint,  -- inferred
    dmsvNote varchar(max),  -- inferred
    dmsvFileData varbinary(max),  -- inferred
    CONSTRAINT PK_DMSDocVersion PRIMARY KEY (dmsvID),
    CONSTRAINT FK_DMSDocVersion_dmsv_dmsdID FOREIGN KEY (dmsv_dmsdID) REFERENCES DMSDocument (dmsdID)
);
CREATE INDEX IX_DMSDocVersion_dmsv_dmsdID_dmsvVerNo ON DMSDocVersion (dmsv_dmsdID, dmsvVerNo);

CREATE TABLE DMSDocGroup (
    dmsgID char(32) NOT NULL,
    dmsgType int,  -- inferred
    dmsg_nrgId char(32),  -- inferred
    dmsg_dmsgID char(32),  -- inferred
    dmsgNote varchar(max),  -- inferred
    CONSTRAINT PK_DMSDocGroup PRIMARY KEY (dmsgID)
);

CREATE TABLE DMSDocGroup2User (
    dmsuID char(32) NOT NULL,
    dmsu_dmsgID char(32),  -- inferred
    dmsu_usgID char(32),  -- inferred
    dmsuEditing bit,
    dmsuBinding bit,
    dmsuAlert bit,
    CONSTRAINT PK_DMSDocGroup2User PRIMARY KEY (dmsuID)
);
CREATE INDEX IX_DMSDocGroup2User_dmsu_dmsgID ON DMSDocGroup2User (dmsu_dmsgID);

CREATE TABLE DMSDocType (
    dmstID char(32) NOT NULL,  -- inferred
    dmstName varchar(100),  -- inferred
    dmstFileExt varchar(10),  -- inferred
    dmstIsDir bit,
    CONSTRAINT PK_DMSDocType PRIMARY KEY (dmstID)
);
