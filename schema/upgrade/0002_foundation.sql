-- Revision 2: node rights, rates and unit factors, catalogue sources named like items, the unique
-- catalogue user code, default work types, dated special reasons, text signs of document
-- versions and the document binding structure. Run in the upgrade's one transaction.
CREATE TABLE CatItemRoleRight (
    crrID char(32) NOT NULL DEFAULT REPLACE(NEWID(),'-',''),
    crr_cirId char(32) NOT NULL,
    crr_usgID char(32) NOT NULL,
    crrReadOnly bit NOT NULL DEFAULT 0,
    crrHidden bit NOT NULL DEFAULT 0,
    crrValidFrom datetime,
    crrValidTo datetime,
    CONSTRAINT PK_CatItemRoleRight PRIMARY KEY (crrID)
)
CREATE INDEX IX_CatItemRoleRight_crr_cirId ON CatItemRoleRight (crr_cirId)
CREATE INDEX IX_CatItemRoleRight_crr_usgID ON CatItemRoleRight (crr_usgID)

ALTER TABLE CatalogueSource ADD cat_cistId int, catCode varchar(50), catCode2 varchar(50),
    catName3 varchar(100), catMarkLabel varchar(100), catDefault_ccId int, catDefault_uomId int,
    catDefaultQty decimal(18,6), cat_catgId char(32), cat_catlId char(32), catNote varchar(max),
    catCategory varchar(10), catDimension varchar(100), catTechParam1 varchar(100),
    catTechParam2 varchar(100), catTechParam3 varchar(100), catDrawingNumber varchar(100),
    catPrice money, catWeight decimal(18,4)

-- Fails on a file where two items share a user code: the whole upgrade is then left undone.
DROP INDEX IX_CatalogueItem_catUserCode ON CatalogueItem
CREATE UNIQUE INDEX IX_CatalogueItemCatUserCode ON CatalogueItem (catUserCode)

ALTER TABLE U2U ADD u2uFactor decimal(18,6)
ALTER TABLE WorkType2Catg ADD wt2catgDefault bit NOT NULL DEFAULT 0
ALTER TABLE WorkTypeReason2Catg ADD wor2catgValidFrom datetime, wor2catgValidTo datetime
ALTER TABLE ResRate ADD rrRate money, rr_uomId int DEFAULT 2, rrValidFrom datetime, rrValidTo datetime
DROP INDEX IX_ResRate_rr_resId ON ResRate
CREATE INDEX IX_ResRate_rr_resId ON ResRate (rr_resId, rrValidFrom)

ALTER TABLE DMSDocVersion ALTER COLUMN dmsvCheckedInSign varchar(200)
ALTER TABLE DMSDocVersion ALTER COLUMN dmsvCheckedOutSign varchar(200)

IF NOT EXISTS (SELECT * FROM EntityStruct WHERE esuID=1901)
    INSERT INTO EntityStruct (esuID, esuGroup) VALUES (1901, 19)
