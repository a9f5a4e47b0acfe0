// Organisations, index files, look-ups and display texts of the data module.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/dbf/dbf_table.h"
#include "storage/data_box.h"
#include "storage/folder_rules.h"
#include "storage/sel_rec.h"
#include "support/temp_database.h"

using Dbf::TDbfTable;
using Dbf::TOpenMode;

namespace {

// Creates an empty file, making any missing parent folders first.
void Touch(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// Appends and posts one organisation row. REGNUM is empty unless given.
void AddOrg(TDataBox& box, const QString& view, const QString& wdir, const QString& regNum = QString()) {
  TDbTable& org = box.Get("Dbf_Organiz");
  org.Append();
  org.SetString("VIEWNAME", view);
  org.SetString("SHORTNAME", view);
  org.SetString("WDIR", wdir);
  org.SetString("REGNUM", regNum);
  org.Post();
}

}  // namespace

TEST(DataBoxOrg, DropIndexFilesStaysInItsFolders) {
  TTempDatabase db;
  AddOrg(db.Box(), "Вторая", "Org2\\");
  // A WDIR leading out of the base folder must not lead the dropping outside it.
  AddOrg(db.Box(), "Чужая", "..\\..\\");
  db.Close();
  const QString base = db.BaseFolder();
  // Upper-case extensions are dropped too, so the match ignores case.
  Touch(base + "Org2/Stage.NSX");
  Touch(base + "Stray/keep.nsx");              // below the base, but no organisation's folder
  Touch(db.ProgramFolder() + "keep.idx");       // above the base
  Touch(base + "Org1/Sub/keep.nsx");
  Touch(base + "Org1/Export.IDX");
  // Opened first with a clean end and no program change, so the files made above are still there
  // when DropIndexFiles runs.
  db.Open();  // no program change, clean end: nothing dropped yet
  // Drops index files in the base folder, the codes folder and each organisation's own folder, but
  // not in subfolders of those, in folders no organisation names, or above the base.
  db.Box().DropIndexFiles();
  EXPECT_FALSE(QFile::exists(base + "Org2/Stage.NSX"));
  EXPECT_FALSE(QFile::exists(base + "Org1/Export.IDX"));
  EXPECT_FALSE(QFile::exists(base + "Organiz.nsx"));
  EXPECT_FALSE(QFile::exists(db.CodesFolder() + "CLCntr.nsx"));
  EXPECT_FALSE(QFile::exists(base + "Org1/PersInf.nsx"));
  EXPECT_TRUE(QFile::exists(base + "Stray/keep.nsx"));
  EXPECT_TRUE(QFile::exists(db.ProgramFolder() + "keep.idx"));
  EXPECT_TRUE(QFile::exists(base + "Org1/Sub/keep.nsx"));
  // The next opening builds them again.
  db.Reopen();
  EXPECT_TRUE(QFile::exists(base + "Org1/PersInf.nsx"));
}

TEST(DataBoxOrg, ChoosingAnOrganisation) {
  TTempDatabase db(2);
  TDataBox& box = db.Box();
  AddOrg(box, "Вторая", "Org2\\");
  AddOrg(box, "Чужая", "..\\..\\etc\\");
  // A WDIR of blanks only, which must be refused like the one leading out.
  AddOrg(box, "Пустая", "  ");
  TDbTable& org = box.Get("Dbf_Organiz");

  ASSERT_TRUE(org.Locate("VIEWNAME", "Вторая"));
  ASSERT_TRUE(box.SelectOrganisation());
  EXPECT_EQ(box.OrgFolder(), db.BaseFolder() + "Org2/");
  EXPECT_EQ(box.OrgName(), "Вторая");
  // Selecting an organisation whose folder has no tables creates them there, empty.
  EXPECT_TRUE(QFile::exists(db.BaseFolder() + "Org2/PersInf.dbf"));
  EXPECT_EQ(db.T("Dbf_PersInfo").VisibleCount(), 0u);
  // Org1 already has keys, but the new folder starts its own key count at 1.
  EXPECT_EQ(db.AddPersons(1), QList<qint64>{1}) << "each folder counts its own keys";

  // Each bad row is refused with exactly one error, and the previous folder Org2 stays in use.
  for (const char* bad : {"Чужая", "Пустая"}) {
    db.Io().messages.clear();
    ASSERT_TRUE(org.Locate("VIEWNAME", QString::fromUtf8(bad)));
    EXPECT_FALSE(box.SelectOrganisation()) << bad;
    EXPECT_EQ(box.OrgFolder(), db.BaseFolder() + "Org2/") << bad;
    EXPECT_EQ(db.Io().Texts("error").size(), 1) << bad;
  }
  // Selecting the row whose path leads out created no folder there.
  EXPECT_FALSE(QDir(db.ProgramFolder() + "etc").exists());

  // The next start comes back to the folder in use at the end.
  db.Reopen();
  // The folder in use at Close is remembered, so Reopen starts in Org2 again.
  EXPECT_EQ(db.Box().OrgFolder(), db.BaseFolder() + "Org2/");
  EXPECT_EQ(db.Box().OrgName(), "Вторая");
}

TEST(DataBoxOrg, FindOrAddOrganisation) {
  TTempDatabase db;
  TDataBox& box = db.Box();
  // The first organisation is 087-001-012345.
  EXPECT_TRUE(box.FindOrAddOrganisation({"087-001-012345", "", "", "", "", "", "", ""}));
  EXPECT_EQ(box.OrgFolder(), db.OrgFolder());
  EXPECT_TRUE(db.Io().Texts("ask").isEmpty());

  // Answering no refuses the addition, and the call returns false.
  db.Io().answers = {false};
  EXPECT_FALSE(box.FindOrAddOrganisation({"087-002-000001", "", "", "Новая", "Н", "", "", ""}));
  EXPECT_EQ(db.Io().Texts("ask"),
            QStringList{"Организация со страховым номером 087-002-000001 в справочнике отсутствует. Добавить?"});

  db.Io().answers = {true};
  // The short groups 87-2-1 are padded to 087-002-000001, the same number the question above
  // names.
  EXPECT_TRUE(box.FindOrAddOrganisation({"87-2-1", "7701000001", "770101001", "ЗАО \"Новая\"", "Новая", "", "123", ""}));
  // The new organisation gets the next folder name after Org1.
  EXPECT_EQ(box.OrgFolder(), db.BaseFolder() + "Org2/");
  TDbTable& org = box.Get("Dbf_Organiz");
  ASSERT_TRUE(org.Locate("WDIR", "Org2\\"));
  // Stored as the card stores it: twelve digits, the groups padded.
  EXPECT_EQ(org.GetString("REGNUM"), "087002000001");
  // The view name is the full name followed by the dashed number in parentheses.
  EXPECT_EQ(org.GetString("VIEWNAME"), "ЗАО \"Новая\" (087-002-000001)");
  EXPECT_EQ(org.GetString("CODEJP"), "123");
  // Quotes do not survive the next opening.
  db.Reopen();
  ASSERT_TRUE(db.T("Dbf_Organiz").Locate("WDIR", "Org2\\"));
  EXPECT_EQ(db.T("Dbf_Organiz").GetString("VIEWNAME"), "ЗАО 'Новая' (087-002-000001)");
  EXPECT_EQ(db.T("Dbf_Organiz").GetString("FULLNAME"), "ЗАО 'Новая'");
  // With Org1 and Org2 in use, the next free folder name is Org3.
  EXPECT_EQ(db.Box().NewOrgFolderName(), "Org3\\");
}

TEST(DataBoxOrg, ClassifierLookups) {
  TTempDatabase db;
  TDataBox& box = db.Box();
  // Appends one row to the named table with the given field values and posts it.
  auto add = [&](const char* table, std::initializer_list<std::pair<const char*, QVariant>> values) {
    TDbTable& t = box.Get(table);
    t.Append();
    for (const auto& [f, v] : values) t.SetFieldValue(f, v);
    t.Post();
  };
  add("Dbf_CLCntr", {{"CODE", 643}, {"COUNTRY", "Россия"}});
  add("Dbf_CLCntr", {{"CODE", 112}, {"COUNTRY", "Беларусь"}});
  add("Dbf_CLDocum", {{"NUM", 14}, {"ST_CODE", "ПАСПОРТ РОССИИ"}, {"NAME", "Паспорт гражданина РФ"}});
  add("Dbf_CLCateg", {{"ST_CODE", "НР"}, {"Name", "Наемные работники"}});
  add("Dbf_CLSocr", {{"SCNAME", "ул"}, {"SOCRNAME", "Улица"}, {"LEVEL", "5"}});
  add("Dbf_CLSocr", {{"SCNAME", "г"}, {"SOCRNAME", "Город"}, {"LEVEL", "3"}});

  // Country names match without regard to case, and only as a whole. An unknown name gives -1.
  EXPECT_EQ(box.CountryCode("РОССИЯ"), 643);
  EXPECT_EQ(box.CountryCode("беларусь"), 112);
  EXPECT_EQ(box.CountryCode("Рос"), -1) << "the whole name, not a prefix";
  EXPECT_EQ(box.CountryName(643), "Россия");
  // An unknown code gives an empty name, not an error.
  EXPECT_EQ(box.CountryName(1), "");
  EXPECT_EQ(box.DocumentNumber("паспорт россии"), 14);
  EXPECT_EQ(box.DocumentNumber("ПАСПОРТ"), -1);
  EXPECT_EQ(box.CategoryName("НР"), "Наемные работники");
  struct {
    const char* text;
    const char* name;
    const char* type;
  } splits[] = {
      {"Ленина УЛ", "Ленина", "УЛ"},
      {"  Ленина  ул ", "Ленина", "ул"},
      {"Новые Черемушки", "Новые Черемушки", ""},
      {"Москва г", "Москва", "г"},
  };
  for (const auto& s : splits) {
    const auto [name, type] = box.SplitAddressPart(s.text);
    EXPECT_EQ(name, QString::fromUtf8(s.name)) << s.text;
    EXPECT_EQ(type, QString::fromUtf8(s.type)) << s.text;
  }
  // The table objects keep their order and position.
  EXPECT_EQ(box.Get("Dbf_CLCntr").Tag(), "Code");
}

// A row is visible when it has no begin date or begins before 1 July of the report year, and has
// an end date after that day. The rows below test each side of that rule.
TEST(DataBoxOrg, ClassifierRowsValidOnFirstJuly) {
  TTempDatabase db;
  TDataBox& box = db.Box();
  TDbTable& cat = box.Get("Dbf_CLCateg");
  struct {
    const char* code;
    QDate begin, end;
  } rows[] = {
      {"A", QDate(2002, 1, 1), QDate(2002, 12, 31)},
      {"B", QDate(2002, 7, 1), QDate(2003, 12, 31)},  // begins on the day itself: hidden in 2002
      {"C", QDate(), QDate(2010, 1, 1)},
      {"D", QDate(2001, 1, 1), QDate()},             // no end: never shown
  };
  for (const auto& r : rows) {
    cat.Append();
    cat.SetString("ST_CODE", r.code);
    cat.SetDate("D_BEGIN", r.begin);
    cat.SetDate("D_END", r.end);
    cat.Post();
  }
  auto visible = [&](int year) {
    box.SetReportYear(year);
    QStringList codes;
    for (cat.First(); !cat.Eof(); cat.Next()) codes << cat.GetString("ST_CODE");
    return codes;
  };
  // In 2002, B begins on 1 July itself and D has no end date. In 2003, A has already ended.
  EXPECT_EQ(visible(2002), (QStringList{"A", "C"}));
  EXPECT_EQ(visible(2003), (QStringList{"B", "C"}));
}

TEST(DataBoxOrg, DisplayTexts) {
  TTempDatabase db(1);
  TDataBox& box = db.Box();
  TDbTable& pers = db.T("Dbf_PersInfo");
  struct {
    const char* fam;
    const char* name1;
    const char* name2;
    const char* fio;
  } fios[] = {
      {"Иванов", "Петр", "Сидорович", "Иванов П.С."},
      {"Иванов", "Петр", "", "Иванов П. ."},
  };
  for (const auto& f : fios) {
    pers.First();
    pers.Edit();
    pers.SetString("FAM", f.fam);
    pers.SetString("NAME1", f.name1);
    pers.SetString("NAME2", f.name2);
    pers.Post();
    EXPECT_EQ(TDataBox::FioText(pers), QString::fromUtf8(f.fio));
  }

  // Mode 5 (first year 2002), year 2003: position 18, bit 2 of byte 2.
  EXPECT_TRUE(TDataBox::CompletenessBit("000004", 5, 2003));
  EXPECT_FALSE(TDataBox::CompletenessBit("000004", 5, 2002));
  // An empty string gives false for any year.
  EXPECT_FALSE(TDataBox::CompletenessBit("", 5, 2003));
  // 32 hex characters hold 16 bytes, that is 128 positions. Year 2011 still falls inside them,
  // while 2012 falls past them and reads false even with every bit set.
  EXPECT_FALSE(TDataBox::CompletenessBit(QString(32, 'F'), 5, 2012)) << "past the 128 stored positions";
  EXPECT_TRUE(TDataBox::CompletenessBit(QString(32, 'F'), 5, 2011));

  // FlagsText depends on the work mode, the report year and the current person's FULLINFSET.
  // Without the bit it is НД; with the bit it is empty.
  box.SetWorkMode(5);
  box.SetReportYear(2003);
  pers.First();
  EXPECT_EQ(box.FlagsText(), "НД");
  pers.Edit();
  pers.SetString("FULLINFSET", "000004");
  pers.Post();
  EXPECT_EQ(box.FlagsText(), "");
  // Put into a pack: "ВД" in its own mode only.
  TDbTable& exp = db.T("Dbf_ExpPack");
  exp.Append();
  exp.SetNumber("UNIQLEV1", 1);
  exp.SetString("DOCTYPE", "ИН41");
  exp.Post();
  // Puts the child tables in scope of the current person again, so the new pack row counts for
  // FlagsText.
  box.ScopeChildren();
  EXPECT_EQ(box.FlagsText(), "ВД");
  // In mode 1 the same pack row no longer gives ВД.
  box.SetWorkMode(1);
  EXPECT_EQ(box.FlagsText(), "НД");

  // DSV rows show in their own modes (their first three letters are alike).
  exp.Append();
  exp.SetNumber("UNIQLEV1", 1);
  exp.SetString("DOCTYPE", "ДСВ3");
  exp.Post();
  // The second ДСВ3 row is posted after the report year changes to 2009. Mode 8 then sees exactly
  // one of the two rows, and mode 7 sees none.
  box.SetReportYear(2009);
  exp.Append();
  exp.SetNumber("UNIQLEV1", 1);
  exp.SetString("DOCTYPE", "ДСВ3");
  exp.Post();
  box.SetWorkMode(8);
  EXPECT_EQ(exp.VisibleCount(), 1u);
  box.SetWorkMode(7);
  EXPECT_EQ(exp.VisibleCount(), 0u);
}

TEST(DataBoxOrg, PackColumnTexts) {
  TTempDatabase db(1);
  TDataBox& box = db.Box();
  TDbTable& orders = db.T("Dbf_PayCharges");
  // Payment order 7, with number 12. A pack row with PayChargID 7 shows " № 12", while one with 8
  // finds no order and shows nothing.
  orders.Append();
  orders.SetNumber("UniqNum", 7);
  orders.SetString("PayNum", "12");
  orders.Post();

  TDbTable& packs = db.T("Dbf_Packs");
  struct {
    const char* docType;
    int infoType, corrType;
    bool loaded, saved;
    int payChargId;
    const char* joinType;
    const char* status;
    const char* payChargeView;
  } rows[] = {
      {"АНКТ", 1, 0, false, false, 0, "ИСХД", "0", ""},
      {"СЗВ4", 1, 1, true, false, 0, "ИСХД/КОРР", "1", ""},
      {"СЗВ4", 2, 2, false, true, 0, "ПЕНС/ОТМН", "2", ""},
      {"ДСВ3", 0, 2, true, true, 7, "/ОТМН", "3", " № 12"},
      {"ДСВ3", 0, 0, false, false, 8, "", "0", ""},
  };
  // STATUS comes from LOADED and SAVED: neither gives 0, loaded gives 1, saved gives 2, both give
  // 3. JoinTypeName is the info-type name, followed by / and the correction-type name when
  // CORRTYPE is not 0.
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.docType) + " " + r.joinType);
    packs.Append();
    // One above the record count, so each appended row gets its own UNIQNUM.
    packs.SetNumber("UNIQNUM", double(packs.RecordCount() + 1));
    packs.SetNumber("INFOYEAR", 2004);
    packs.SetString("DOCTYPE", QString::fromUtf8(r.docType));
    packs.SetNumber("INFOTYPE", r.infoType);
    packs.SetNumber("CORRTYPE", r.corrType);
    packs.SetBool("LOADED", r.loaded);
    packs.SetBool("SAVED", r.saved);
    packs.SetNumber("PayChargID", r.payChargId);
    packs.Post();
    EXPECT_FALSE(box.PackColumnText("DOCTYPENAME", packs).isEmpty());
    EXPECT_EQ(box.PackColumnText("JoinTypeName", packs), QString::fromUtf8(r.joinType));
    EXPECT_EQ(box.PackColumnText("STATUS", packs), QString::fromUtf8(r.status));
    EXPECT_EQ(box.PackColumnText("PayChargeView", packs), QString::fromUtf8(r.payChargeView));
    EXPECT_TRUE(box.PackColumnText("YEARQUART", packs).startsWith("2004 ("));
  }
  // The cursor is on the last row, where both INFOTYPE and CORRTYPE are 0, so both names are
  // empty.
  EXPECT_EQ(box.PackColumnText("INFOTYPENAME", packs), "");
  EXPECT_EQ(box.PackColumnText("CORRTYPENAME", packs), "");

  // An additional contribution shows "ВД" once a pack row carries its
  // payment order; rows are seen as they are added, also after the
  // look-up was first used.
  TDbTable& addPays = db.T("Dbf_AddPays");
  addPays.Append();
  addPays.SetNumber("PayChargID", 7);
  addPays.Post();
  EXPECT_EQ(box.PackColumnText("PayChargeExp", addPays), "");
  TDbTable& exp = db.T("Dbf_ExpPack");
  exp.Append();
  exp.SetNumber("UNIQLEV1", 1);
  exp.SetString("DOCTYPE", "ДСВ3");
  exp.SetNumber("PayChargID", 9);
  exp.Post();
  // A pack row with another order (9) does not count.
  EXPECT_EQ(box.PackColumnText("PayChargeExp", addPays), "");
  exp.Append();
  exp.SetNumber("UNIQLEV1", 1);
  exp.SetString("DOCTYPE", "ДСВ3");
  exp.SetNumber("PayChargID", 7);
  exp.Post();
  // The row posted after the look-up was first used is found without reopening.
  EXPECT_EQ(box.PackColumnText("PayChargeExp", addPays), "ВД");
}

TEST(SelRec, FileRoundTrip) {
  QTemporaryDir tmp;
  const QString path = tmp.path() + "/Items.sel";
  TSelRec a;
  a.Add({3, 30, "Петров", "Иван", "Ильич", "123-456-789 01"});
  // A comma and quotes inside a field have to survive the file's quoting.
  a.Add({1, 10, "Сидоров, \"младший\"", "Петр", "", ""});
  a.SetSortKey(TSelRec::kByName);
  // Toggle adds a missing item and returns true; on an item already present it removes it and
  // returns false. So only two items are saved.
  EXPECT_TRUE(a.Toggle({2, 20, "Абрамов", "", "", ""}));
  EXPECT_FALSE(a.Toggle({2, 20, "Абрамов", "", "", ""}));
  a.Save(path);
  TSelRec b;
  b.Load(path);
  ASSERT_EQ(b.Items().size(), 2u);
  EXPECT_EQ(b.SortKey(), TSelRec::kByName);
  EXPECT_EQ(b.Items()[0].fam, "Петров");
  EXPECT_EQ(b.Items()[1].fam, "Сидоров, \"младший\"");
  EXPECT_EQ(b.Items()[0].pfNum, "123-456-789 01");
  // Contains looks items up by their second number.
  EXPECT_TRUE(b.Contains(10));

  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // A file that does not start with the selection header. Loading it also clears the two items b
  // held before.
  f.write("\"something else\",0,1\r\n1,5,\"А\",\"Б\",\"В\",\"\"\r\n");
  f.close();
  b.Load(path);
  EXPECT_TRUE(b.Items().empty()) << "a file without our header is ignored";
}

TEST(SelRec, MarksSurviveReopening) {
  TTempDatabase db(2);
  // Marks are saved to Items.sel in the organisation folder and read back on reopening.
  db.Box().Marks().Add({1, 2, "ФАМИЛИЯ2", "", "", ""});
  db.Reopen();
  EXPECT_TRUE(db.Box().Marks().Contains(2));
  EXPECT_TRUE(QFile::exists(db.OrgFolder() + "Items.sel"));
}
