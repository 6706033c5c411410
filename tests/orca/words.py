"""The application's own words in one language, as the scenario and the checker look for them."""

import json


def _texts(source, language):
    if language == "en":
        return {}
    return json.loads((source / "assets" / "l10n" / f"{language}.json").read_text(encoding="utf-8"))


def translator(source, language):
    """tr(english) as the window shows it in `language`: its translation file's text, else the English."""
    texts = _texts(source, language)
    return lambda english: texts.get(english, english)


def table_titles(source, language):
    """A result table's title as the window shows it: its own entry ("table|Clean list") where the
    language words it apart from the same English elsewhere, else its plain translation."""
    texts = _texts(source, language)
    return lambda english: texts.get("table|" + english, texts.get(english, english))
