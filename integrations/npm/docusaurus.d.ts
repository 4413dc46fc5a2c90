/** The Docusaurus plugin that makes each page depend on the sources of its excerpts. */
export default function snipcutDocusaurus(): { name: string; configureWebpack(): object };
