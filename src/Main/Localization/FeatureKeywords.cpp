/*
 * Supplies the keyword records for feature, constraint and joint types. Each row pairs an id with
 * its texts, one per entry of kLanguages and in that order, and the constructor turns the columns
 * into one block of records per language, followed by the aliases. CwxManager later indexes these
 * records by text and by id. Ids are unique only within a group: 1060 is Translation here but
 * PunchId in the part-family table. Different ids may share a text, as Czech "Rotace" does for
 * 1040 and 1058, so a text lookup can return several ids.
 */
#include <Main/Localization/KeywordTables.h>

namespace {

/// The order of the texts in each row.
constexpr CwxManager::Language kLanguages[] = {CwxManager::kEnglish, CwxManager::kTraditionalChinese, CwxManager::kSimplifiedChinese, CwxManager::kCzech, CwxManager::kGerman, CwxManager::kSpanish, CwxManager::kFrench, CwxManager::kItalian, CwxManager::kJapanese, CwxManager::kKorean, CwxManager::kPolish, CwxManager::kPortuguese, CwxManager::kRussian};

// clang-format off
constexpr CwxKeyword<std::size(kLanguages)> kKeywords[] = {
    {1036, {L"Chamfer", L"倒角", L"倒角", L"Zkosení", L"Fase", L"Chaflán", L"Chanfrein", L"Smusso", L"面取り",
            L"모따기", L"Faza", L"Chanfro", L"Фаска"}},
    {1037, {L"Fillet", L"圓角", L"圆角", L"Zaoblení", L"Rundung", L"Redondeo", L"Congé", L"Raccordo", L"フィレット",
            L"모깎기", L"Zaokrąglenie", L"Arredondamento", L"Скругление"}},
    {1038, {L"Extrusion", L"擠出", L"拉伸", L"Vysunutí", L"Extrusion", L"Extrusión", L"Extrusion", L"Estrusione",
            L"押し出し", L"돌출", L"Wyciągnięcie", L"Extrusão", L"Выдавливание"}},
    {1039, {L"Hole", L"孔", L"孔", L"Otvor", L"Bohrung", L"Agujero", L"Perçage", L"Foro", L"穴", L"구멍", L"Otwór",
            L"Furo", L"Отверстие"}},
    {1040, {L"Revolution", L"迴轉", L"旋转", L"Rotace", L"Drehung", L"Revolución", L"Révolution", L"Rivoluzione",
            L"回転体", L"회전체", L"Bryła obrotowa", L"Revolução", L"Тело вращения"}},
    {1041, {L"Sweep", L"掃掠", L"扫掠", L"Tažení", L"Austragung", L"Barrido", L"Balayage", L"Estrusione su percorso",
            L"スイープ", L"스윕", L"Przeciągnięcie", L"Varredura", L"Протягивание"}},
    {1042, {L"Move Face", L"移動面", L"移动面", L"Posunout plochu", L"Fläche verschieben", L"Desplazar cara",
            L"Déplacer la face", L"Sposta faccia", L"面を移動", L"면 이동", L"Przesuń ścianę", L"Mover face",
            L"Перенос грани"}},
    {1043, {L"Circular Pattern", L"環形陣列", L"环形阵列", L"Kruhové pole", L"Kreismuster", L"Patrón circular",
            L"Répétition circulaire", L"Serie circolare", L"円形パターン", L"원형 패턴", L"Szyk kołowy",
            L"Padrão circular", L"Круговой массив"}},
    {1044, {L"Rectangular Pattern", L"矩形陣列", L"矩形阵列", L"Obdélníkové pole", L"Rechteckmuster",
            L"Patrón rectangular", L"Répétition rectangulaire", L"Serie rettangolare", L"矩形パターン",
            L"직사각형 패턴", L"Szyk prostokątny", L"Padrão retangular", L"Прямоугольный массив"}},
    {1045, {L"Mirror Pattern", L"鏡射陣列", L"镜像阵列", L"Zrcadlené pole", L"Spiegelmuster", L"Patrón simétrico",
            L"Répétition en miroir", L"Serie speculare", L"ミラーパターン", L"대칭 패턴", L"Szyk lustrzany",
            L"Padrão espelhado", L"Зеркальный массив"}},
    {1046, {L"Mirror", L"鏡射", L"镜像", L"Zrcadlení", L"Spiegelung", L"Reflejo", L"Miroir", L"Specchiatura",
            L"ミラー", L"대칭 복사", L"Odbicie lustrzane", L"Espelhamento", L"Зеркальное отражение"}},
    {1047, {L"Sketch", L"草圖", L"草图", L"Náčrt", L"Skizze", L"Croquis", L"Esquisse", L"Schizzo", L"スケッチ",
            L"스케치", L"Szkic", L"Esboço", L"Эскиз"}},
    {1048, {L"Layout", L"配置", L"布局", L"Rozvržení", L"Anordnung", L"Disposición", L"Implantation", L"Disposizione",
            L"レイアウト", L"배치", L"Układ", L"Leiaute", L"Компоновка"}},
    {1049, {L"YZ Flush", L"YZ 齊平", L"YZ 平齐", L"Zarovnání YZ", L"YZ bündig", L"Enrase YZ", L"Affleurement YZ",
            L"A filo YZ", L"YZ 面一", L"YZ 면 맞춤", L"Zlicowanie YZ", L"Faceamento YZ", L"Заподлицо YZ"}},
    {1050, {L"XZ Flush", L"XZ 齊平", L"XZ 平齐", L"Zarovnání XZ", L"XZ bündig", L"Enrase XZ", L"Affleurement XZ",
            L"A filo XZ", L"XZ 面一", L"XZ 면 맞춤", L"Zlicowanie XZ", L"Faceamento XZ", L"Заподлицо XZ"}},
    {1051, {L"XY Flush", L"XY 齊平", L"XY 平齐", L"Zarovnání XY", L"XY bündig", L"Enrase XY", L"Affleurement XY",
            L"A filo XY", L"XY 面一", L"XY 면 맞춤", L"Zlicowanie XY", L"Faceamento XY", L"Заподлицо XY"}},
    {1052, {L"Z Angle", L"Z 角度", L"Z 角度", L"Úhel Z", L"Z-Winkel", L"Ángulo Z", L"Angle Z", L"Angolo Z", L"Z 角度",
            L"Z 각도", L"Kąt Z", L"Ângulo Z", L"Угол по Z"}},
    {1053, {L"Mate", L"貼合", L"配合", L"Dosednutí", L"Anliegend", L"Coincidencia", L"Contact", L"Accoppiamento",
            L"合致", L"맞댐", L"Przyleganie", L"Coincidência", L"Совмещение"}},
    {1054, {L"Flush", L"齊平", L"平齐", L"Zarovnání", L"Bündig", L"Enrase", L"Affleurement", L"A filo", L"面一",
            L"면 맞춤", L"Zlicowanie", L"Faceamento", L"Заподлицо"}},
    {1055, {L"Angle", L"角度", L"角度", L"Úhel", L"Winkel", L"Ángulo", L"Angle", L"Angolo", L"角度", L"각도", L"Kąt",
            L"Ângulo", L"Угол"}},
    {1056, {L"Tangent", L"相切", L"相切", L"Tečnost", L"Tangential", L"Tangente", L"Tangence", L"Tangente", L"正接",
            L"접선", L"Styczność", L"Tangente", L"Касание"}},
    {1057, {L"Insert", L"插入", L"插入", L"Vložení", L"Einfügen", L"Inserción", L"Insertion", L"Inserimento", L"挿入",
            L"삽입", L"Wstawienie", L"Inserção", L"Вставка"}},
    {1058, {L"Rotation", L"旋轉", L"转动", L"Rotace", L"Rotation", L"Rotación", L"Rotation", L"Rotazione", L"回転",
            L"회전", L"Obrót", L"Rotação", L"Вращение"}},
    {1059, {L"Rotation/Translation", L"旋轉/轉換", L"转动/平动", L"Rotace/Posunutí", L"Rotation/Translation",
            L"Rotación/Traslación", L"Rotation/Translation", L"Rotazione/Traslazione", L"回転/移動", L"회전/변환",
            L"Obrót/Przesunięcie", L"Rotação/Translação", L"Вращение/Перемещение"}},
    {1060, {L"Translation", L"轉換", L"平动", L"Posunutí", L"Translation", L"Conversión", L"Translation",
            L"Traslazione", L"移動", L"변환", L"Przesunięcie", L"Translação", L"Обкатка"}},
    {1061, {L"Transitional", L"轉移", L"过渡", L"Přechodová", L"Übergang", L"Transicional", L"Transition",
            L"Transitorio", L"タッチ", L"전이", L"Przejściowy", L"Transicional", L"Обкатка"}},
    {1062, {L"qBlend", L"qBlend", L"qBlend", L"qBlendik", L"qBlend", L"qBlend", L"qBlend", L"qBlend", L"qBlend",
            L"qBlend", L"qBlend", L"qBlend", L"qBlend"}},
    {1063, {L"Custom", L"自訂", L"自定义", L"Vlastní", L"Benutzerdefiniert", L"Personalizado", L"Personnalisé",
            L"Personalizzato", L"カスタム", L"사용자 정의", L"Niestandardowy", L"Personalizado", L"Пользовательский"}},
    {1064, {L"Component Pattern", L"元件陣列", L"零部件阵列", L"Pole komponent", L"Komponentenmuster",
            L"Patrón de componentes", L"Répétition de composants", L"Serie di componenti", L"部品パターン",
            L"부품 패턴", L"Szyk komponentów", L"Padrão de componentes", L"Массив компонентов"}},
    {1065, {L"Fillet Weld", L"填角焊", L"角焊缝", L"Koutový svar", L"Kehlnaht", L"Soldadura en ángulo",
            L"Soudure d'angle", L"Saldatura d'angolo", L"すみ肉溶接", L"필릿 용접", L"Spoina pachwinowa",
            L"Solda de filete", L"Угловой шов"}},
    {1066, {L"Cosmetic Weld", L"示意焊道", L"示意焊缝", L"Kosmetický svar", L"Symbolische Schweißnaht",
            L"Soldadura cosmética", L"Soudure symbolique", L"Saldatura simbolica", L"簡略溶接", L"표시용 용접",
            L"Spoina umowna", L"Solda cosmética", L"Условный шов"}},
    {1067, {L"Groove Weld", L"開槽焊", L"坡口焊缝", L"Tupý svar", L"Fugennaht", L"Soldadura de ranura",
            L"Soudure sur chanfrein", L"Saldatura su cianfrino", L"開先溶接", L"홈 용접", L"Spoina czołowa",
            L"Solda em chanfro", L"Шов с разделкой кромок"}},
    {1068, {L"Rigid"}},
    {1069, {L"Rotational"}},
    {1070, {L"Slider"}},
    {1071, {L"Cylindrical"}},
    {1072, {L"Planar"}},
    {1073, {L"Ball"}},
    {1074, {L"Symmetry"}},
};

// Further spellings that are understood on input. A row has room for two texts; where it gives
// one, the other stays null and is skipped, so the five rows yield six records. An id may have
// several rows, as 1039 does. An alias may also repeat a regular text: "Otwór" is the Polish text
// of 1039 too, and looking it up yields that id once per record. Each id here also has an English
// text, which the manager prefers to an alias, so "Díra" is recognized as 1039 but that id is not
// written out as "Díra" unless the alias language is asked for.
constexpr CwxKeyword<2> kAliases[] = {
    {1039, {L"孔", L"Díra"}},
    {1043, {L"円形状パターン"}},
    {1039, {L"Otwór"}},
    {1065, {L"Solda em ângulo"}},
    {1052, {L"Угол Z"}},
};
// clang-format on

} // namespace

// Fills the table completely at construction. The manager keeps pointers to the records, so none
// may be added once it has loaded them. Rows 1068 to 1074 have an English text only; their other
// columns are null and give no record. A German lookup of 1068 therefore finds no German record
// and falls back to "Rigid". Hungarian has no column in this table at all, so there every id falls
// back to English in the same way.
CwxKeywordTable102::CwxKeywordTable102() : CwxKeywordTable(CwxManager::kFeatureTypes) {
    // The column number selects both the language and the text, so kLanguages and all rows must
    // keep the same order. A language inserted in the middle of kLanguages needs a text at the
    // same position in each row, or the later texts are filed under the wrong language. One
    // appended at the end without texts still compiles, because the missing entries are null, and
    // its lookups fall back to English.
    for (std::size_t column = 0; column < std::size(kLanguages); ++column)
        AddBlock(kLanguages[column], kKeywords, column);
    // Aliases go in after all languages and so stand at the end of the records. They carry the
    // language kAlias rather than a real one, which means the language in which an alias such as
    // "Угол Z" is written plays no part in finding it.
    AddAliases(kAliases);
}
