-- Revision 7: indexes from which a whole structure's tree and a whole kind of names are read in
-- one pass over adjacent pages, for lists that name tens of thousands of positions at once: the
-- positions of a structure's items on a day gain their parent position (the older index is a
-- prefix of the new one), and the names of one kind of object in one language lie together with
-- their objects. The catalogue items that take readings or measurements are found from an index
-- of those marks instead of a read of every item's row. Run in the upgrade's one transaction;
-- the new indexes get their statistics after it.
DROP INDEX IX_EI2EI_e2e_esuID_e2e_eitID_e2eFrom_e2eTo_e2eID ON EI2EI
CREATE INDEX IX_EI2EI_e2e_esuID_e2e_eitID_e2eFrom_e2eTo_e2eID_parent ON EI2EI (e2e_esuID, e2e_eitID, e2eFrom, e2eTo, e2eID, e2eParent_e2eID)
CREATE INDEX IX_LangText_lnt_obtID_lnt_lngID_lntObjectID_names ON _LangText (lnt_obtID, lnt_lngID, lntObjectID, lntShortcut, lntShortText)
CREATE INDEX IX_CatalogueItem_catIsMetricsReadings_catIsMeasurement_catId ON CatalogueItem (catIsMetricsReadings, catIsMeasurement, catId)
