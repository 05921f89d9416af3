/*
 * Supplies the keyword records for the headings and cell values of part-family tables in fourteen
 * languages. The constructor adds one block of records per language and then the aliases, and
 * CwxManager later indexes them by text and by id. Two orders of the rows are in use: English and
 * Portuguese take them as written, while the other twelve languages take a copy in which Exclude
 * and Left have moved up one place. Texts are not unique: the Japanese "NO" stands for both
 * Suppress and Exclude, so a caller has to know which ids make sense in its cell.
 */
#include <Main/Localization/KeywordTables.h>

namespace {

/// The order of the texts in each row.
constexpr CwxManager::Language kLanguages[] = {
    CwxManager::kEnglish,           CwxManager::kGerman,    CwxManager::kFrench, CwxManager::kSpanish,
    CwxManager::kItalian,           CwxManager::kHungarian, CwxManager::kCzech,  CwxManager::kPolish,
    CwxManager::kRussian,           CwxManager::kJapanese,  CwxManager::kKorean, CwxManager::kTraditionalChinese,
    CwxManager::kSimplifiedChinese, CwxManager::kPortuguese};

// clang-format off
constexpr CwxKeyword<std::size(kLanguages)> kKeywords[] = {
    {1000, {L"Member", L"Variante", L"Membre", L"Miembro", L"Membro", L"Elem", L"Člen", L"Składnik", L"элемент",
            L"メンバ", L"멤버", L"成員", L"成员", L"Membro"}},
    {1060, {L"PunchId", L"StanzID", L"IdPoinçon", L"IdPunzón", L"IdPunzone", L"LyukasztóAzonosító", L"IdRazníku",
            L"IdStempla", L"КодПуансона", L"パンチID", L"펀치ID", L"沖頭ID", L"冲头ID", L"IdPunção"}},
    {1061, {L"AltRep", L"AltDarstellung", L"ReprAlt", L"RepAlt", L"RapprAlt", L"AltÁbrázolás", L"AltZobrazení",
            L"ReprAlt", L"АльтПредставление", L"代替表示", L"대체표현", L"替代表現法", L"替代表达", L"ReprAlt"}},
    {1062, {L"PunchToolDepth", L"Stanztiefe", L"ProfondeurPoinçon", L"ProfundidadPunzón", L"ProfonditàPunzone",
            L"LyukasztásiMélység", L"HloubkaRazníku", L"GłębokośćStempla", L"ГлубинаВысечки", L"パンチ深さ",
            L"펀치깊이", L"沖壓深度", L"冲压深度", L"ProfundidadePunção"}},
    {1001, {L"Suppress", L"Unterdrücken", L"Masquer", L"Desactivar", L"Sopprimi", L"Letiltás", L"Vypnout", L"Wyłącz",
            L"Подавить", L"NO", L"억제", L"抑制", L"抑制", L"Suprimir"}},
    {1002, {L"Compute", L"Berechnen", L"Calculer", L"Calcular", L"Calcola", L"Számítás", L"Vypočítat", L"Oblicz",
            L"Вычислить", L"YES", L"계산", L"計算", L"计算", L"Calcular"}},
    {1003, {L"Include", L"Einschließen", L"Inclure", L"Incluir", L"Includi", L"Belefoglalás", L"Zahrnout",
            L"Uwzględnij", L"Включить", L"YES", L"포함", L"包括", L"包括", L"Incluir"}},
    {1004, {L"Exclude", L"Ausschließen", L"Exclure", L"Excluir", L"Escludi", L"Kizárás", L"Vyloučit", L"Wyklucz",
            L"Исключить", L"NO", L"제외", L"排除", L"排除", L"Excluir"}},
    {1212, {L"Grounded", L"Fixiert", L"Fixe", L"Fijo", L"Fissato", L"Rögzített", L"Ukotvený", L"Unieruchomiony",
            L"Закреплённый", L"固定", L"고정됨", L"固定", L"固定", L"Fixo"}},
    {1213, {L"Ungrounded", L"Nicht fixiert", L"Libre", L"No fijo", L"Non fissato", L"Nem rögzített", L"Neukotvený",
            L"Swobodny", L"Незакреплённый", L"非固定", L"고정되지 않음", L"未固定", L"未固定", L"Não fixo"}},
    {1214, {L"Adaptive", L"Adaptiv", L"Adaptatif", L"Adaptativo", L"Adattivo", L"Adaptív", L"Adaptivní",
            L"Adaptacyjny", L"Адаптивный", L"アダプティブ", L"적응형", L"自適應", L"自适应", L"Adaptativo"}},
    {1215, {L"Client", L"Client", L"Client", L"Cliente", L"Client", L"Kliens", L"Klient", L"Klient", L"Клиент",
            L"クライアント", L"클라이언트", L"用戶端", L"客户端", L"Cliente"}},
    {1216, {L"Non-Adaptive", L"Nicht adaptiv", L"Non adaptatif", L"No adaptativo", L"Non adattivo", L"Nem adaptív",
            L"Neadaptivní", L"Nieadaptacyjny", L"Неадаптивный", L"非アダプティブ", L"비적응형", L"非自適應",
            L"非自适应", L"Não adaptativo"}},
    {1217, {L"Flexible", L"Flexibel", L"Flexible", L"Flexible", L"Flessibile", L"Rugalmas", L"Pružný", L"Elastyczny",
            L"Гибкий", L"フレキシブル", L"유연함", L"彈性", L"柔性", L"Flexível"}},
    {1218, {L"Reference", L"Referenz", L"Référence", L"Referencia", L"Riferimento", L"Referencia", L"Reference",
            L"Odniesienie", L"Ссылочный", L"参照", L"참조", L"參考", L"参考", L"Referência"}},
    {1219, {L"Default", L"Vorgabe", L"Par défaut", L"Por defecto", L"Predefinito", L"Alapértelmezett", L"Výchozí",
            L"Domyślny", L"По умолчанию", L"既定", L"기본값", L"預設", L"默认", L"Padrão"}},
    {1105, {L"Thread Type", L"Gewindetyp", L"Type de taraudage", L"Tipo de rosca", L"Tipo filettatura", L"Menettípus",
            L"Typ závitu", L"Typ gwintu", L"Тип резьбы", L"ねじのタイプ", L"스레드 유형", L"螺紋類型", L"螺纹类型",
            L"Tipo de rosca"}},
    {1106, {L"Designation", L"Bezeichnung", L"Désignation", L"Designación", L"Designazione", L"Jelölés", L"Označení",
            L"Oznaczenie", L"Обозначение", L"呼び", L"호칭", L"稱號", L"规格", L"Designação"}},
    {1107, {L"Class", L"Klasse", L"Classe", L"Clase", L"Classe", L"Osztály", L"Třída", L"Klasa", L"Класс", L"等級",
            L"등급", L"等級", L"等级", L"Classe"}},
    {1108, {L"Direction", L"Richtung", L"Sens", L"Sentido", L"Direzione", L"Irány", L"Směr", L"Kierunek",
            L"Направление", L"方向", L"방향", L"旋向", L"旋向", L"Sentido"}},
    {1109, {L"PipeDiameter", L"Rohrdurchmesser", L"DiamètreTube", L"DiámetroTubo", L"DiametroTubo", L"Csőátmérő",
            L"PrůměrTrubky", L"ŚrednicaRury", L"ДиаметрТрубы", L"管径", L"관지름", L"管徑", L"管径", L"DiâmetroTubo"}},
    {1110, {L"Right", L"Rechts", L"Droite", L"Derecha", L"Destra", L"Jobb", L"Pravý", L"Prawy", L"Правая", L"右",
            L"오른쪽", L"右旋", L"右旋", L"Direita"}},
    {1111, {L"Left", L"Links", L"Gauche", L"Izquierda", L"Sinistra", L"Bal", L"Levý", L"Lewy", L"Левая", L"左",
            L"왼쪽", L"左旋", L"左旋", L"Esquerda"}},
    {1005, {L"MatchingName", L"ZuordnungsName", L"NomCorrespondant", L"NombreCoincidente", L"NomeCorrispondente",
            L"EgyezőNév", L"ShodnýNázev", L"PasującaNazwa", L"ИмяСоответствия", L"一致名", L"일치이름", L"相符名稱",
            L"匹配名称", L"NomeCorrespondente"}},
    {1220, {L"MatchingList", L"ZuordnungsListe", L"ListeCorrespondante", L"ListaCoincidente", L"ElencoCorrispondente",
            L"EgyezőLista", L"ShodnýSeznam", L"PasującaLista", L"СписокСоответствия", L"一致リスト", L"일치목록",
            L"相符清單", L"匹配列表", L"ListaCorrespondente"}},
    {1006, {L"SequenceNumber", L"Folgenummer", L"NuméroOrdre", L"NúmeroSecuencia", L"NumeroSequenza", L"Sorszám",
            L"PořadovéČíslo", L"NumerKolejny", L"ПорядковыйНомер", L"順序番号", L"순서번호", L"序號", L"序号",
            L"NúmeroSequência"}},
    {1007, {L"Include/Exclude", L"Einschließen/Ausschließen", L"Inclure/Exclure", L"Incluir/Excluir",
            L"Includi/Escludi", L"Belefoglalás/Kizárás", L"Zahrnout/Vyloučit", L"Uwzględnij/Wyklucz",
            L"Включить/Исключить", L"YES/NO", L"포함/제외", L"包括/排除", L"包括/排除", L"Incluir/Excluir"}},
    {1008, {L"Grounding Status", L"Fixierungsstatus", L"État de fixation", L"Estado de fijación",
            L"Stato di fissaggio", L"Rögzítés állapota", L"Stav ukotvení", L"Stan unieruchomienia",
            L"Состояние закрепления", L"固定状態", L"고정 상태", L"固定狀態", L"固定状态", L"Estado de fixação"}},
    {1009, {L"Adaptive Status", L"Adaptivitätsstatus", L"État d'adaptativité", L"Estado de adaptatividad",
            L"Stato di adattività", L"Adaptivitás állapota", L"Stav adaptivity", L"Stan adaptacyjności",
            L"Состояние адаптивности", L"アダプティブ状態", L"적응 상태", L"自適應狀態", L"自适应状态",
            L"Estado de adaptatividade"}},
    {1010, {L"Table Replace", L"Tabellenersetzung", L"Remplacement par table", L"Sustitución por tabla",
            L"Sostituzione da tabella", L"Csere táblázatból", L"Náhrada z tabulky", L"Zamiana z tabeli",
            L"Замена по таблице", L"テーブル置換", L"테이블 교체", L"表格取代", L"表替换", L"Substituição por tabela"}},
    {1011, {L"BOM Structure", L"Stücklistenstruktur", L"Structure de nomenclature",
            L"Estructura de lista de materiales", L"Struttura distinta base", L"Darabjegyzék szerkezete",
            L"Struktura kusovníku", L"Struktura zestawienia", L"Структура спецификации", L"部品表構成",
            L"자재 명세서 구조", L"材料表結構", L"物料清单结构", L"Estrutura da lista de materiais"}},
    {1012, {L"BOM Qty", L"Stücklistenmenge", L"Qté de nomenclature", L"Cant. en lista de materiales",
            L"Q.tà distinta base", L"Darabjegyzék mennyisége", L"Množství v kusovníku", L"Ilość w zestawieniu",
            L"Кол-во в спецификации", L"部品表数量", L"자재 명세서 수량", L"材料表數量", L"物料清单数量",
            L"Qtd. na lista de materiais"}},
    {1300, {L"FlatPattern", L"Abwicklung", L"Déplié", L"Desarrollo", L"Sviluppo", L"Teríték", L"Rozvin",
            L"Rozwinięcie", L"Развёртка", L"展開図", L"전개도", L"展開圖", L"展开图", L"Planificação"}},
    {1301, {L"SheetMetalRule", L"Blechregel", L"RègleTôlerie", L"ReglaChapa", L"RegolaLamiera", L"LemezSzabály",
            L"PravidloPlechu", L"RegułaBlachy", L"ПравилоЛиста", L"板金ルール", L"판금규칙", L"鈑金規則", L"钣金规则",
            L"RegraChapa"}},
    {1302, {L"SheetMetalUnfold", L"Blechabwicklung", L"DépliageTôlerie", L"DesplegadoChapa", L"SpianaturaLamiera",
            L"LemezKiterítés", L"RozvinutíPlechu", L"RozwijanieBlachy", L"РазгибаниеЛиста", L"板金展開", L"판금전개",
            L"鈑金展開", L"钣金展开", L"DesdobraChapa"}},
    {1303, {L"FlatPatternOrientation", L"Abwicklungsausrichtung", L"OrientationDéplié", L"OrientaciónDesarrollo",
            L"OrientamentoSviluppo", L"TerítékTájolás", L"OrientaceRozvinu", L"OrientacjaRozwinięcia",
            L"ОриентацияРазвёртки", L"展開図の向き", L"전개도방향", L"展開圖方位", L"展开图方向",
            L"OrientaçãoPlanificação"}},
    {1304, {L"FlatPatternBendOrder", L"Biegereihenfolge", L"OrdrePliage", L"OrdenPlegado", L"OrdinePiegatura",
            L"HajlításiSorrend", L"PořadíOhybů", L"KolejnośćGięcia", L"ПорядокГибки", L"曲げ順序", L"절곡순서",
            L"折彎順序", L"折弯顺序", L"OrdemDobra"}},
    {1305, {L"Row", L"Zeile", L"Ligne", L"Fila", L"Riga", nullptr, L"Řádek", L"Wiersz", L"строка", L"列", L"행", L"列",
            L"行", L"Linha"}},
};

// Further spellings accepted in cells and headings. Lookup trims spaces but does not change letter
// case, so "YES", "Yes" and "yes" are listed one by one. Many texts serve several ids: "1" can
// mean 1002, 1003, 1110, 1212 or 1214, and "0" can mean 1001, 1004, 1111, 1213 or 1216. Callers
// that expect a certain keyword can test for it with KeyWordMatchesStringId instead of relying on
// the first id found. The row of 1002 fills all fourteen places, so one more spelling there needs
// a wider row type or a second row, such as 1007 has.
constexpr CwxKeyword<14> kAliases[] = {
    {1000, {L"Member"}},
    {1060, {L"PunchId"}},
    {1061, {L"SimRep"}},
    {1062, {L"PunchToolDepth"}},
    {1001, {L"Suppress", L"suppress", L"NO", L"No", L"no", L"S", L"s", L"OFF", L"Off", L"off", L"0"}},
    {1002, {L"Compute", L"compute", L"YES", L"Yes", L"yes", L"U", L"u", L"C", L"c", L"ON", L"On", L"on", L"1",
            L"Формируется"}},
    {1003, {L"Include", L"include", L"YES", L"Yes", L"yes", L"1", L"包含"}},
    {1004, {L"Exclude", L"exclude", L"NO", L"No", L"no", L"0", L"除外"}},
    {1110, {L"Right", L"right", L"R", L"r", L"1"}},
    {1111, {L"Left", L"left", L"L", L"l", L"0"}},
    {1105, {L"Family", L"Familie", L"Famille", L"Familia", L"Famiglia", L"Család", L"Rodina", L"Rodzina", L"Семейство",
            L"ファミリ", L"패밀리", L"族群", L"族"}},
    {1106, {L"Designation", L"呼称"}},
    {1107, {L"Class"}},
    {1108, {L"Direction"}},
    {1109, {L"PipeDiameter", L"Diameter", L"Диаметр"}},
    {1212, {L"Grounded", L"grounded", L"YES", L"Yes", L"yes", L"1"}},
    {1213, {L"Ungrounded", L"ungrounded", L"NO", L"No", L"no", L"0"}},
    {1214, {L"Adaptive", L"adaptive", L"ADAPTIVE", L"1", L"Adaptativas", L"Adaptatives", L"Адаптивность"}},
    {1215, {L"Client", L"client", L"CLIENT"}},
    {1216, {L"Non-Adaptive", L"Non Adaptive", L"non-adaptive", L"non adaptive", L"NON-ADAPTIVE", L"NON ADAPTIVE", L"0",
            L"No adaptativas"}},
    {1217, {L"Flexible", L"flexible", L"FLEXIBLE", L"2"}},
    {1218, {L"REFERENCE"}},
    {1219, {L"DEFAULT"}},
    {1005, {L"MatchingName"}},
    {1220, {L"MatchingList"}},
    {1006, {L"SequenceNumber"}},
    {1007, {L"Include/Exclude"}},
    {1008, {L"Grounding Status"}},
    {1009, {L"Adaptive Status"}},
    {1010, {L"Table Replace"}},
    {1011, {L"BOM Structure"}},
    {1012, {L"BOM Qty"}},
    {1301, {L"SheetMetalStyle"}},
    {1305, {L"Row", L"row"}},
    {1007, {L"Aufnehmen/Ausschließen", L"Zařadit/Vyřadit"}},
};
// clang-format on

/// Every block but the English and the Portuguese one lists these keywords before the one above them: Exclude and Left.
constexpr std::uint32_t kListedEarlier[] = {1004, 1111};

} // namespace

// Builds the whole table at construction, before the manager takes the addresses of its records;
// adding records later could move them and break those addresses. Null texts are skipped: 1305 has
// none in Hungarian, so a Hungarian lookup of it finds no record of its own and falls back to the
// English "Row".
CwxKeywordTable100::CwxKeywordTable100() : CwxKeywordTable(CwxManager::kPartFamily) {
    // The rows are constant, so the swaps need a copy that can be changed. It may go away when the
    // constructor ends, because the records take their texts from string literals and not from
    // this array.
    auto reordered = std::to_array(kKeywords);
    // Starts at the second row because each swap reaches back to the row before. A listed keyword
    // in the first row would stay where it is.
    for (std::size_t i = 1; i < reordered.size(); ++i) {
        // Moves a listed row up by exactly one place. Exclude (1004) stands at index 7 behind
        // Include (1003) at index 6; after the swap they read 1004, 1003, and the loop goes on
        // with index 8, so neither is moved again. Left (1111) passes Right (1110) in the same
        // way. The result depends on which row stands directly above: a new row placed between
        // Include and Exclude would be the one that Exclude passes, and Include would stay ahead
        // of both.
        if (std::ranges::count(kListedEarlier, reordered[i].id) != 0)
            std::swap(reordered[i - 1], reordered[i]);
    }
    // The column number selects the language as well as the text in each row, so a new language
    // needs its text at the same position in every row as in kLanguages. Both orders of the rows
    // share these columns, since swapping moves whole rows and leaves the texts within them alone.
    for (std::size_t column = 0; column < std::size(kLanguages); ++column) {
        // Only the sequence of records within a block differs, not the pairing of ids and texts.
        // The English block runs Compute, Include, Exclude, while the German one runs "Berechnen",
        // "Ausschließen", "Einschließen". A language added to kLanguages gets the changed order
        // unless it is named in this condition.
        if (kLanguages[column] == CwxManager::kEnglish || kLanguages[column] == CwxManager::kPortuguese)
            AddBlock(kLanguages[column], kKeywords, column);
        else
            AddBlock(kLanguages[column], reordered, column);
    }
    // Aliases follow all language blocks, so they come last in the records. Each id in kAliases
    // has an English text as well, which is preferred when an id is turned into text. "SimRep" is
    // thus read as 1061, but 1061 is written as "AltRep" in English. "YES" has alias records for
    // 1002, 1003 and 1212 besides the Japanese ones for 1002 and 1003, so looking it up can return
    // the same id twice.
    AddAliases(kAliases);
}
