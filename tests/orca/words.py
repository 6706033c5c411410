"""The application's own words in one language, as the scenario and the checker look for them."""

import json


def lookups(source, language):
    """Two lookups from the language's translation file: tr(english) as the window shows it (its
    text, else the English), and a result table's title (its own entry, "table|Clean list", where
    the language words it apart from the same English elsewhere, else its plain translation)."""
    texts = {}
    if language != "en":
        texts = json.loads((source / "assets" / "l10n" / f"{language}.json").read_text(encoding="utf-8"))

    def tr(english):
        return texts.get(english, english)

    def table_title(english):
        return texts.get("table|" + english, tr(english))

    return tr, table_title
