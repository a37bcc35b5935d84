pragma Singleton
import QtQml

// The one way a view writes a text in both languages: `Tr.text("清理", "Clean")`, the pair kept
// beside its view. The binding reads `Loc.chinese` through this call, so it follows a switch live.
QtObject {
    function text(zh: string, en: string): string {
        return Loc.chinese ? Loc.chineseText(zh) : en
    }

    // A pair written for a Mac ("This Mac", "Finder"), said as the system the program runs on says it.
    function systemText(zh: string, en: string): string {
        return Loc.systemText(Loc.chinese ? zh : en)
    }
}
