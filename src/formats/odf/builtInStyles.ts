// Paragraph styles that word processors carry themselves: a file may name
// them without defining them (pandoc writes Title and Subtitle this way), and
// they then look as the word processor's own defaults. A definition in the
// file replaces these.

import { firstChild, parseXml } from "../xml";
import { NS } from "./namespaces";

const BUILT_IN = `<office:styles xmlns:office="${NS.office}" xmlns:style="${NS.style}" xmlns:fo="${NS.fo}">
<style:style style:name="Title" style:family="paragraph" style:parent-style-name="Heading">
<style:paragraph-properties fo:text-align="center"/>
<style:text-properties fo:font-size="28pt" fo:font-weight="bold"/>
</style:style>
<style:style style:name="Subtitle" style:family="paragraph" style:parent-style-name="Heading">
<style:paragraph-properties fo:margin-top="0.0417in" fo:margin-bottom="0.0835in" fo:text-align="center"/>
<style:text-properties fo:font-size="18pt"/>
</style:style>
</office:styles>`;

let parsed: Element | null = null;

/** The built-in styles, as a styles element to go before the file's own. */
export function builtInStyles(): Element {
  parsed ??= firstChild(parseXml(BUILT_IN), "styles", NS.office);
  return parsed!;
}
