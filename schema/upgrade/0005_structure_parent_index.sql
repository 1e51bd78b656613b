-- Revision 5: the positions of a structure are indexed by their parent position, so that a tree's
-- first level (parent NULL) reads the top positions of its structure alone, not every position
-- without a parent (the documents' links). Run in the upgrade's one transaction.
CREATE INDEX IX_EI2EI_e2e_esuID_e2eParent_e2eID ON EI2EI (e2e_esuID, e2eParent_e2eID)
