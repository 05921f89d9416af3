#pragma once

// What the tests of part-family tables share.

#include <support/GraphHost.h>

#include <vexadil/tables/Descriptors.h>
#include <vexadil/tables/SpreadsheetTable.h>
#include <vexadil/tables/TableManager.h>

#include <Hqx/String.h>
#include <JWMx/Document.h>

#include <filesystem>
#include <fstream>
#include <sstream>

/// One cell for each character.
inline KZxDeselTableRow RowOf(const std::wstring& texts) {
    KZxDeselTableRow row;
    for (const wchar_t text : texts)
        row.emplace_back().SetData({text});
    return row;
}

/// The cells' texts, "." for an empty one.
inline std::wstring TextsOf(const KZxDeselTableRow& row) {
    std::wstring texts;
    for (const KZxDeselTableField& cell : row)
        texts += cell.GetData().empty() ? L"." : cell.GetData();
    return texts;
}

/// A file that is removed at the end. Its name is not ASCII.
struct ScratchFile {
    ~ScratchFile() { std::filesystem::remove(native); }

    void Write(const std::string& bytes) const { std::ofstream(native, std::ios::binary) << bytes; }
    std::string Read() const {
        std::ostringstream bytes;
        bytes << std::ifstream(native, std::ios::binary).rdbuf();
        return bytes.str();
    }

    const std::wstring path =
        Hqx::MakeWideString(testing::TempDir()) + L"/\u0148" + HqxGUID(HqxGUID::kUnique).ToString();
    const std::string native = Hqx::MakeNarrowString(path);
};

/// Makes a database the member that comes from row "M8" of a factory.
struct FamilyMember {
    explicit FamilyMember(YlmDatabase& database, JWMxDocument::Type type = JWMxDocument::kPart)
        : document(&database, type) {
        document.SetFactoryMember(true);
        factory.AddFactoryRow(L"M8");
    }

    YlmDatabase factoryDatabase;
    JWMxDocument factoryDocument{&factoryDatabase, JWMxDocument::kPart};
    JWMxFactory factory{&factoryDocument};
    JWMxDocument document;
    JWMxInstanceToFactory* link = document.DefaultRep(true)->LinkToFactory(&factory, L"M8");
};

class FamilyTest : public GraphTest {
protected:
    YlmRef<KZxXLSDeselTable> Table(const std::vector<std::wstring>& rows = {}) {
        const YlmRef<KZxXLSDeselTable> table = Make<KZxXLSDeselTable>();
        for (const std::wstring& row : rows)
            table->InsertRow(static_cast<std::int32_t>(table->NumRows()), RowOf(row));
        return table;
    }

    /// The rows as `TextsOf` gives them, each followed by a bar.
    static std::wstring Grid(const YlmRef<KZxDeselTable>& table) {
        std::wstring grid;
        KZxDeselTableRow cells;
        for (std::int32_t row = 0; table->GetRow(row, cells); ++row)
            grid += TextsOf(cells) + L"|";
        return grid;
    }

    ScratchFile file;
};
