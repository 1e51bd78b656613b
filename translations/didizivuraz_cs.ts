<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="cs_CZ">
<context>
    <name>QObject</name>
    <message>
        <source>Default SQL query for report dataset wasn&apos;t defined.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kv</name>
    <message>
        <source>The stored login of connection %s is damaged.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kv::GridMenus</name>
    <message>
        <source>Copy cell value to clipboard</source>
        <translation>Kopírovat hodnotu buňky do schránky</translation>
    </message>
    <message>
        <source>Copy selected to clipboard</source>
        <translation>Kopírovat vybrané do schránky</translation>
    </message>
    <message>
        <source>Sort &amp;ascending</source>
        <translation>Seřadit &amp;vzestupně</translation>
    </message>
    <message>
        <source>Sort &amp;descending</source>
        <translation>Seřadit &amp;sestupně</translation>
    </message>
    <message>
        <source>Cancel sort</source>
        <translation>Zrušit řazení</translation>
    </message>
    <message>
        <source>&amp;Group by this column</source>
        <translation>S&amp;eskupit podle tohoto sloupce</translation>
    </message>
    <message>
        <source>&amp;Ungroup all</source>
        <translation>&amp;Zrušit všechna seskupení</translation>
    </message>
    <message>
        <source>Hide group box</source>
        <translation>Skrýt panel seskupení</translation>
    </message>
    <message>
        <source>Show group box</source>
        <translation>Zobrazit panel seskupení</translation>
    </message>
    <message>
        <source>&amp;Remove this column</source>
        <translation>&amp;Odebrat tento sloupec</translation>
    </message>
    <message>
        <source>Column &amp;selector...</source>
        <translation>Vý&amp;běr sloupců...</translation>
    </message>
    <message>
        <source>Filter by cell</source>
        <translation>Filtrovat podle buňky</translation>
    </message>
    <message>
        <source>Filter out cell</source>
        <translation>Vyloučit hodnotu buňky</translation>
    </message>
    <message>
        <source>Filter for:</source>
        <translation>Filtrovat na:</translation>
    </message>
    <message>
        <source>Filter out:</source>
        <translation>Vyloučit:</translation>
    </message>
    <message>
        <source>Cancel filter </source>
        <translation>Zrušit filtr </translation>
    </message>
    <message>
        <source>Cancel ALL context filters</source>
        <translation>Zrušit VŠECHNY kontextové filtry</translation>
    </message>
    <message>
        <source>&amp;Alignment</source>
        <translation>Za&amp;rovnání</translation>
    </message>
    <message>
        <source>Align &amp;left</source>
        <translation>Zarovnat &amp;vlevo</translation>
    </message>
    <message>
        <source>Align &amp;right</source>
        <translation>Zarovnat v&amp;pravo</translation>
    </message>
    <message>
        <source>Align &amp;center</source>
        <translation>Zarovnat na &amp;střed</translation>
    </message>
    <message>
        <source>Best &amp;fit</source>
        <translation>Optimální šíř&amp;ka</translation>
    </message>
    <message>
        <source>Best fit (all columns)</source>
        <translation>Optimální šířka (všechny sloupce)</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Žádný</translation>
    </message>
    <message>
        <source>Sum</source>
        <translation>Součet</translation>
    </message>
    <message>
        <source>Minimum</source>
        <translation>Minimum</translation>
    </message>
    <message>
        <source>Maximum</source>
        <translation>Maximum</translation>
    </message>
    <message>
        <source>Count</source>
        <translation>Počet</translation>
    </message>
    <message>
        <source>Average</source>
        <translation>Průměr</translation>
    </message>
    <message>
        <source>The totals could not be computed:<byte value="xd"/>
</source>
        <translation>Součty nelze vypočítat:<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>Recalc Summary</source>
        <translation>Přepočítat souhrn</translation>
    </message>
    <message>
        <source>Recalc Summary - selected</source>
        <translation>Přepočítat souhrn - vybrané</translation>
    </message>
    <message>
        <source>Customize</source>
        <translation>Přizpůsobit</translation>
    </message>
</context>
<context>
    <name>kv::Messages</name>
    <message>
        <source>Do you want to save changes?</source>
        <translation>Chcete uložit změny?</translation>
    </message>
    <message>
        <source>Do you want to delete this record?</source>
        <translation>Chcete odstranit tento záznam?</translation>
    </message>
    <message>
        <source>Do you want to cancel changes?</source>
        <translation>Chcete zrušit změny?</translation>
    </message>
</context>
<context>
    <name>kv::TfrmBaseDnDViewer</name>
    <message>
        <source>Move...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished">Storno</translation>
    </message>
</context>
<context>
    <name>kv::TfrmConfig</name>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Confirmation </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Confirm save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Confirm delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Confirm application close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Direct open export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Init show Start panel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PDF Direct send</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Launch on Startup </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Exit toolbar button</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error occured during creating page %1<byte value="xd"/>
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished">OK</translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save changes before quit?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kv::TfrmEditComments</name>
    <message>
        <source>Edit comment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>System data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation type="unfinished">&amp;Storno</translation>
    </message>
    <message>
        <source>&amp;Fill from Fields</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kv::TfrmEditConnection</name>
    <message>
        <source>Connection string</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kv::TfrmEditNote</name>
    <message>
        <source>Edit Note</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation type="unfinished">&amp;Storno</translation>
    </message>
</context>
<context>
    <name>kv::TfrmFilterAgend</name>
    <message>
        <source>Filters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Filters:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create new</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit current</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete current</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy from current</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Column</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Oper.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ask</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Value Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Value SQL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Row op.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New row</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete row</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> (missing)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Constant</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Variable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Phrase</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Public filter:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nonpublic filter:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change filter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New filter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to delete this record?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kv::TfrmFilterDialog</name>
    <message>
        <source>Parameters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;Field&lt;/b&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;Operator&lt;/b&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;Value&lt;/b&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished">OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished">Storno</translation>
    </message>
</context>
<context>
    <name>kv::TfrmFilterEdit</name>
    <message>
        <source>New filter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Public</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Filter owner</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy to all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Filter name</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kv::TfrmKTPConfig</name>
    <message>
        <source>&lt;space&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Machinery</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep nearest root level in machinery structure</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Include component</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disallow Default Producer and Mark Label duplicity</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Organization</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Path settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Separator</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default Validity from</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default values</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Machinery structure settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Catalogue</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kv::TfrmKTPThinConfig</name>
    <message>
        <source>Kiosek</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use note in Kiosek path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Path settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kiosek form path type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kiosek grid path type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>List of components for task multi-selection</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kv::TfrmKTPTranConfig</name>
    <message>
        <source>Get default variant part</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Variant part is mandatory when editing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy Term and Downtime from source</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy Whom from source</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy Coordinator from source</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close orders</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gener no duplicity</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Price editable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy source note and description</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extended set for Quick DMS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deadline is default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy Norm of Order to Duration of Work Report</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy Whom of Order to Who of Work Report</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Transaction documents</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Include document no.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Include document no. with cat code IS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exclude document no.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default gener Whom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TranNote flag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restrict catalogue items for undefined tasks by</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kv::TfrmLngEditGlobal</name>
    <message>
        <source>Translation panel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Target language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation type="unfinished">&amp;Storno</translation>
    </message>
    <message>
        <source>Export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Apply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>If you change the language, all current changes in the target language will be lost. Do you want to save current changes?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kv::TfrmLngEditLocal</name>
    <message>
        <source>Edit Language Mutations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shortcut</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Note</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paste</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy to all from current</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import Language Mutations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation type="unfinished">&amp;Storno</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>C&amp;lear</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kv::TfrmMultilangAdd</name>
    <message>
        <source>Copy to all from current</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kv::TfrmProdLineViewer</name>
    <message>
        <source>Move</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move with validity</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy tree</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Attach</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Attach tree</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kv::TfrmQueryDefinition</name>
    <message>
        <source>SQL query definition</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Master #MDPART#</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Detail #MDPART#</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit connection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create new</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit current</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete current</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy from current</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lists</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>List Fields</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Widths (in pixels)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SQL Query</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SQL Query Result</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished">Storno</translation>
    </message>
    <message>
        <source>Fill params and copy to clipboard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Key field name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Test values of parameters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to save changes?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Selection name</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kv::TfrmRecordList</name>
    <message>
        <source>Record List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Code</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished">OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished">Storno</translation>
    </message>
</context>
<context>
    <name>kv::TkvAdvStringGrid</name>
    <message>
        <source>The clipboard holds %1 rows of %2 columns, but from the selected cell the grid has room for %3 rows of %4 columns. Nothing was pasted.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kv::TkvBlobEditProperties</name>
    <message>
        <source>(picture)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kv::TkvCheckComboBoxProperties</name>
    <message>
        <source>&apos;%1&apos; is not an item of the list</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kv::TkvColorComboBoxProperties</name>
    <message>
        <source>&lt;not selected&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a colour</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kv::TkvCustomEdit</name>
    <message>
        <source>Invalid input value</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kv::TkvCustomNumberEditProperties</name>
    <message>
        <source>&apos;%1&apos; is not a valid number</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kv::TkvDBPivotGrid</name>
    <message>
        <source>Filtered: some values are hidden</source>
        <translation>Filtrováno: některé hodnoty jsou skryté</translation>
    </message>
    <message>
        <source>Filter:</source>
        <translation>Filtr:</translation>
    </message>
    <message>
        <source>Data:</source>
        <translation>Data:</translation>
    </message>
    <message>
        <source>Columns:</source>
        <translation>Sloupce:</translation>
    </message>
    <message>
        <source>Rows:</source>
        <translation>Řádky:</translation>
    </message>
</context>
<context>
    <name>kv::TkvDateEditProperties</name>
    <message>
        <source>&apos;%1&apos; is not a valid date</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kv::TkvEntityRowInfoPanel</name>
    <message>
        <source>Inserted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date of insertion</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Updated</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date of update</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kv::TkvImageComboBoxProperties</name>
    <message>
        <source>&apos;%1&apos; is not an item of the list</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kv::TkvNamedConnections</name>
    <message>
        <source>Blank connection string &quot;%s&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connection %s uses unsupported DB type.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connection %s needs the ODBC back end, which is not available.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connection %s: the SQL Server client is not available.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kv::TkvPivotFilterPopup</name>
    <message>
        <source>(Show All)</source>
        <translation>(Zobrazit vše)</translation>
    </message>
    <message>
        <source>(Blank)</source>
        <translation>(Prázdné)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Storno</translation>
    </message>
</context>
<context>
    <name>kv::TkvTimeEditProperties</name>
    <message>
        <source>Could not convert to time</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kvMsgDialog</name>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Ano</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;Ne</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Storno</translation>
    </message>
    <message>
        <source>&amp;Abort</source>
        <translation>&amp;Přerušit</translation>
    </message>
    <message>
        <source>&amp;Retry</source>
        <translation>&amp;Opakovat</translation>
    </message>
    <message>
        <source>&amp;Ignore</source>
        <translation>&amp;Ignorovat</translation>
    </message>
    <message>
        <source>&amp;All</source>
        <translation>&amp;Vše</translation>
    </message>
    <message>
        <source>N&amp;o to All</source>
        <translation>N&amp;e všem</translation>
    </message>
    <message>
        <source>Yes to &amp;All</source>
        <translation>Ano v&amp;šem</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>Nápo&amp;věda</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Upozornění</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Chyba</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Informace</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Potvrzení</translation>
    </message>
</context>
<context>
    <name>kvgrid::ColumnChooser</name>
    <message>
        <source>Column selector</source>
        <translation>Výběr sloupců</translation>
    </message>
    <message>
        <source>Bands</source>
        <translation>Pásy</translation>
    </message>
    <message>
        <source>Columns</source>
        <translation>Sloupce</translation>
    </message>
    <message>
        <source>Band %1</source>
        <translation>Pás %1</translation>
    </message>
</context>
<context>
    <name>kvgrid::GridExport</name>
    <message>
        <source>The file %1 cannot be written: %2</source>
        <translation>Soubor %1 nelze zapsat: %2</translation>
    </message>
</context>
<context>
    <name>kvgrid::GridNavigator</name>
    <message>
        <source>First record</source>
        <translation>První záznam</translation>
    </message>
    <message>
        <source>Prior page</source>
        <translation>Předchozí stránka</translation>
    </message>
    <message>
        <source>Prior record</source>
        <translation>Předchozí záznam</translation>
    </message>
    <message>
        <source>Next record</source>
        <translation>Další záznam</translation>
    </message>
    <message>
        <source>Next page</source>
        <translation>Další stránka</translation>
    </message>
    <message>
        <source>Last record</source>
        <translation>Poslední záznam</translation>
    </message>
    <message>
        <source>Insert</source>
        <translation>Vložit</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Odstranit</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Upravit</translation>
    </message>
    <message>
        <source>Post edit</source>
        <translation>Uložit změny</translation>
    </message>
    <message>
        <source>Cancel edit</source>
        <translation>Zrušit změny</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Obnovit</translation>
    </message>
    <message>
        <source>Save bookmark</source>
        <translation>Uložit záložku</translation>
    </message>
    <message>
        <source>Goto bookmark</source>
        <translation>Přejít na záložku</translation>
    </message>
    <message>
        <source>Filter data</source>
        <translation>Filtrovat data</translation>
    </message>
    <message>
        <source>Delete record?</source>
        <translation>Odstranit záznam?</translation>
    </message>
</context>
<context>
    <name>kvgrid::PivotEngine</name>
    <message>
        <source>Others</source>
        <translation>Ostatní</translation>
    </message>
    <message>
        <source>Qtr %1</source>
        <translation>Čtvrtletí %1</translation>
    </message>
    <message>
        <source>Count</source>
        <translation>Počet</translation>
    </message>
    <message>
        <source>Sum</source>
        <translation>Součet</translation>
    </message>
    <message>
        <source>Min</source>
        <translation>Min</translation>
    </message>
    <message>
        <source>Max</source>
        <translation>Max</translation>
    </message>
    <message>
        <source>Average</source>
        <translation>Průměr</translation>
    </message>
    <message>
        <source>StdDev</source>
        <translation>SmOdch</translation>
    </message>
    <message>
        <source>StdDevP</source>
        <translation>SmOdchP</translation>
    </message>
    <message>
        <source>Var</source>
        <translation>Rozptyl</translation>
    </message>
    <message>
        <source>VarP</source>
        <translation>RozptylP</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Vlastní</translation>
    </message>
    <message>
        <source> Total</source>
        <translation> celkem</translation>
    </message>
    <message>
        <source>Grand Total</source>
        <translation>Celkový součet</translation>
    </message>
</context>
<context>
    <name>kvgrid::RecordView</name>
    <message>
        <source>Sum</source>
        <translation>Součet</translation>
    </message>
    <message>
        <source>Min</source>
        <translation>Min</translation>
    </message>
    <message>
        <source>Max</source>
        <translation>Max</translation>
    </message>
    <message>
        <source>Count</source>
        <translation>Počet</translation>
    </message>
    <message>
        <source>Average</source>
        <translation>Průměr</translation>
    </message>
    <message>
        <source>Drag a column header here to group by that column</source>
        <translation>Přetáhněte sem záhlaví sloupce, podle kterého chcete seskupit</translation>
    </message>
    <message>
        <source>Click here to add a new row</source>
        <translation>Klepnutím sem přidáte nový řádek</translation>
    </message>
</context>
</TS>
