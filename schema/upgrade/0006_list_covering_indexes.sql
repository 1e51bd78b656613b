-- Revision 6: indexes that hold every column a long list reads, so that its rows come from the
-- index alone instead of a look-up of each row in its table (a random read of a large file):
-- the positions of a structure's items on a day (the meter-node list), the nodes of catalogue
-- items (the old index on the item alone is a prefix of the new one) and the names of objects
-- (paths and lists name each row). Run in the upgrade's one transaction; the new indexes get
-- their statistics after it.
CREATE INDEX IX_EI2EI_e2e_esuID_e2e_eitID_e2eFrom_e2eTo_e2eID ON EI2EI (e2e_esuID, e2e_eitID, e2eFrom, e2eTo, e2eID)
DROP INDEX IX_CatItemRole_cir_catId ON CatItemRole
CREATE INDEX IX_CatItemRole_cir_catId_cirId ON CatItemRole (cir_catId, cirId)
CREATE UNIQUE INDEX IX_LangText_lntObjectID_lnt_obtID_lnt_lngID_names ON _LangText (lntObjectID, lnt_obtID, lnt_lngID, lntShortcut, lntShortText)
