/*
 * Builds the thread-type keyword table, which ties each numeric code from 100 to 118 to its text
 * in up to nine languages. The data sits in constant rows, one per code, and the position of a
 * text in its row decides its language through kLanguages. The constructor at the end walks the
 * rows column by column and hands each column to the base class as a block. So kLanguages and the
 * rows must stay in step: a language inserted in the middle needs a text at the same place in each
 * row, or the later texts slip to the wrong language without a compile error.
 */
#include <Main/Localization/KeywordTables.h>

namespace {

/// The order of the texts in each row.
constexpr CwxManager::Language kLanguages[] = {CwxManager::kEnglish, CwxManager::kGerman,  CwxManager::kFrench,
                                               CwxManager::kSpanish, CwxManager::kItalian, CwxManager::kHungarian,
                                               CwxManager::kCzech,   CwxManager::kPolish,  CwxManager::kRussian};

// clang-format off
constexpr CwxKeyword<std::size(kLanguages)> kKeywords[] = {
    {100, {L"ANSI Unified Screw Threads", L"ANSI UST", L"Taraudages de vis unifiés ANSI", L"Roscas unificadas ANSI",
           L"ANSI Unificate - Filettature", L"ANSI Egységes csavarmenetek", L"ANSI šroubové závity",
           L"ANSI Gwinty cal zunifikowane", L"ANSI дюймовая унифицированная"}},
    {101, {L"ANSI Metric M Profile", L"ANSI Metrisches Profil M", L"Profil métrique M ANSI", L"Perfil métrico M ANSI",
           L"ANSI Profilo metrico M", L"ANSI Metrikus M profil", L"ANSI metrický profil M", L"ANSI Zarys metryczny M",
           L"ANSI метрическая, профиль M"}},
    {102, {L"ISO Metric profile", L"ISO Metrisches Profil", L"Profil métrique ISO", L"Perfil métrico ISO",
           L"ISO Profilo metrico", L"ISO Metrikus profil", L"ISO metrický profil", L"ISO Zarys metryczny",
           L"ISO метрическая"}},
    {103, {L"ISO Metric Trapezoidal Threads", L"ISO Metrisches Trapezgewinde", L"Filetages trapézoïdaux métriques ISO",
           L"Roscas trapezoidales métricas ISO", L"ISO Filettature metriche trapezoidali",
           L"ISO Metrikus trapézmenetek", L"ISO lichoběžníkové závity", L"ISO Gwinty trapezowe metryczne",
           L"ISO трапецеидальная"}},
    {104, {L"Inch Tapping Threads", L"Zoll-Blechschraubengewinde", L"Filetages autotaraudeurs en pouces",
           L"Roscas autorroscantes en pulgadas", L"Filettature autofilettanti in pollici",
           L"Hüvelykes önmetsző menetek", L"Palcové samořezné závity", L"Gwinty samogwintujące calowe",
           L"Дюймовая самонарезающая"}},
    {105, {L"Metric Forming Screw Threads", L"Metrisches Gewinde für furchende Schrauben",
           L"Filetages autoformeurs métriques", L"Roscas métricas de laminación", L"Filettature metriche autoformanti",
           L"Metrikus menetformázó csavarmenetek", L"Metrické tvářecí závity", L"Gwinty samoformujące metryczne",
           L"Метрическая резьбовыдавливающая"}},
    {106, {L"NPT for PVC Pipe and Fitting", L"NPT für PVC-Rohre und -Fittings", L"NPT pour tubes et raccords en PVC",
           L"NPT para tubos y accesorios de PVC", L"NPT per tubi e raccordi in PVC",
           L"NPT PVC-csövekhez és -idomokhoz", L"NPT pro trubky a tvarovky z PVC", L"NPT do rur i złączek z PVC",
           L"NPT для труб и фитингов из ПВХ"}},
    {107, {L"NPT", L"NVAG", L"Taille nominale du tube", L"Norma NPT", nullptr, nullptr, nullptr, nullptr, nullptr}},
    {108, {L"ISO Pipe Threads", L"ISO Rohrgewinde", L"Filetages de tuyauterie ISO", L"Roscas de tubería ISO",
           L"ISO Filettature per tubi", L"ISO Csőmenetek", L"ISO trubkové závity", L"ISO Gwinty rurowe",
           L"ISO трубная"}},
    {109, {L"ISO Taper", L"ISO Kegelgewinde", L"Filetage conique ISO", L"Rosca cónica ISO", L"ISO Conica",
           L"ISO Kúpos menet", L"ISO kuželový závit", L"ISO Gwint stożkowy", L"ISO коническая"}},
    {110, {L"JIS Pipe Threads", L"JIS Rohrgewinde", L"Filetages de tuyauterie JIS", L"Roscas de tubería JIS",
           L"JIS Filettature per tubi", L"JIS Csőmenetek", L"JIS trubkové závity", L"JIS Gwinty rurowe",
           L"JIS трубная"}},
    {111, {L"JIS Taper", L"JIS Kegelgewinde", L"Filetage conique JIS", L"Rosca cónica JIS", L"JIS Conica",
           L"JIS Kúpos menet", L"JIS kuželový závit", L"JIS Gwint stożkowy", L"JIS коническая"}},
    {112, {L"Din Taper", L"DIN Kegelgewinde", L"Filetage conique DIN", L"Rosca cónica DIN", L"DIN Conica",
           L"DIN Kúpos menet", L"DIN kuželový závit", L"DIN Gwint stożkowy", L"DIN коническая"}},
    {113, {L"DIN Pipe Taper", L"DIN Kegeliges Rohrgewinde", L"Filetage conique de tuyauterie DIN",
           L"Rosca cónica de tubería DIN", L"DIN Conica per tubi", L"DIN Kúpos csőmenet",
           L"DIN kuželový trubkový závit", L"DIN Gwint rurowy stożkowy", L"DIN трубная коническая"}},
    {114, {L"DIN Pipe Threads", L"DIN Rohrgewinde", L"Filetages de tuyauterie DIN", L"Roscas de tubería DIN",
           L"DIN Filettature per tubi", L"DIN Csőmenetek", L"DIN trubkové závity", L"DIN Gwinty rurowe",
           L"DIN трубная"}},
    {115, {L"BSP Pipe Threads", L"BSP Rohrgewinde", L"Filetages de tuyauterie BSP", L"Roscas de tubería BSP",
           L"BSP Filettature per tubi", L"BSP Csőmenetek", L"BSP trubkové závity", L"BSP Gwinty rurowe",
           L"BSP трубная"}},
    {116, {L"BSP Taper", L"BSP Kegelgewinde", L"Filetage conique BSP", L"Rosca cónica BSP", L"BSP Conica",
           L"BSP Kúpos menet", L"BSP kuželový závit", L"BSP Gwint stożkowy", L"BSP коническая"}},
    {117, {L"GB Metric profile"}},
    {118, {L"GB Pipe Threads without seal"}},
};
// clang-format on

constexpr CwxKeyword<1> kAliases[] = {{101, {L"ANSI Metrisches M-Profil"}}};

} // namespace

// The base class is told which keyword set this is, and the body then fills it: first the
// invariant block, then one block per language. Rows need not be complete. Code 107 has null for
// its last five languages, and codes 117 and 118 give just the English text, so their columns 1 to
// 8 stay at their default.
CwxKeywordTable101::CwxKeywordTable101() : CwxKeywordTable(CwxManager::kThreadTypes) {
    // The invariant names are the English ones.
    AddBlock(CwxManager::kInvariant, kKeywords, 0);
    // The index serves twice, as the place in kLanguages and as the column in each row. At column
    // 1 the language is kGerman and the row for code 100 yields "ANSI UST"; at column 8 it is
    // kRussian. The bound comes from kLanguages, which also sets the row width, so an added
    // language is picked up here by itself.
    for (std::size_t column = 0; column < std::size(kLanguages); ++column) {
        // Column 0 is entered a second time here, now under kEnglish, because the block added
        // before the loop was filed under kInvariant.
        AddBlock(kLanguages[column], kKeywords, column);
        // German has a second spelling for code 101: "ANSI Metrisches M-Profil" stands beside the
        // "ANSI Metrisches Profil M" of the main table. A row has room for one text per language,
        // so further spellings need a table of their own, with a single column.
        if (kLanguages[column] == CwxManager::kGerman)
            AddAliases(kAliases);
    }
}
