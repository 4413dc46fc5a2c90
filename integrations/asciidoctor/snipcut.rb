# snipcut.rb: an Asciidoctor extension that shows the excerpts snipcut cuts out of a source.
#
#   snipcut::PATH[START,END]
#
# shows every excerpt of PATH between its START and END marker lines as a source listing
# numbered from its source line (linenums, start), both marker lines rewritten to elisions.
# PATH is relative to the document's directory. Attributes: lang (the listing's language),
# dedent (remove the indentation each excerpt's lines share, tabs expanded to tabsize, 8),
# tabsize, markers=false (leave out the marker lines), comment (the comment that marks beside
# //; by default the source language's), strict (an excerpt without its end marker is an
# error), nolinenums; the listing's own, such as title, go to the first listing.
#
# snipcut-excerpts cuts; the program is the one that the person running Asciidoctor chose,
# never the document's: the environment variable SNIPCUT_EXCERPTS, or snipcut-excerpts on
# PATH. Load with asciidoctor -r PATH/snipcut.rb.

require 'asciidoctor/extensions'
require 'open3'
require 'timeout'

module Snipcut
  VERSION = '1.1.0'
  # Long enough for any source; a program that never answers must not hold the build.
  TIMEOUT_SECONDS = 120

  # What snipcut-excerpts answered for one cut: each excerpt's first source line and text,
  # its warning, or its failure.
  Cut = Struct.new(:excerpts, :warning, :error)

  def self.read(output)
    index, _, text = output.partition("\nend\n")
    lines = text.split("\n", -1)
    cut = Cut.new([], nil, nil)
    index.split("\n").drop(1).each do |line|
      kind, _, rest = line.partition(' ')
      case kind
      when 'excerpt'
        source_line, first, last = rest.split(' ').map(&:to_i)
        cut.excerpts << [source_line, lines[(first - 1)...last].join("\n")]
      when 'warning' then cut.warning = rest
      when 'error' then cut.error = rest
      end
    end
    cut.error ||= "gave no index: #{output.strip}" unless index.start_with?('snipcut-excerpts 2')
    cut
  end

  def self.cut(words)
    program = ENV['SNIPCUT_EXCERPTS'].to_s.empty? ? 'snipcut-excerpts' : ENV['SNIPCUT_EXCERPTS']
    output = error = ''
    begin
      Timeout.timeout(TIMEOUT_SECONDS) do
        output, error, = Open3.capture3(program, '--with-text', *words)
      end
    rescue SystemCallError, Timeout::Error => e
      return Cut.new([], nil, "#{program} could not run: #{e.message}")
    end
    return Cut.new([], nil, "#{program}: #{error.strip.empty? ? 'no answer' : error.strip}") if output.empty?
    read(output)
  end

  class BlockMacro < Asciidoctor::Extensions::BlockMacroProcessor
    include Asciidoctor::Logging
    use_dsl
    named :snipcut
    # Not `start`, which a listing takes for its first line number.
    name_positional_attributes 'snipcut-start', 'snipcut-end'

    OWN = %w[snipcut-start snipcut-end lang dedent tabsize markers comment strict nolinenums title].freeze

    def process(parent, target, attrs)
      doc = parent.document
      where = doc.reader.cursor_at_prev_line
      path = parent.normalize_system_path(target, doc.base_dir)
      # A switch is a word after the two (snipcut::a.py[A,B,dedent]), a key, or an option.
      given = ->(name) { attrs.key?(name) || attrs.key?("#{name}-option") || attrs.any? { |k, v| k.is_a?(Integer) && k > 2 && v == name } }
      words = []
      words += ['--dedent', "--tab-size=#{attrs['tabsize'] || 8}"] if given.call('dedent')
      words << '--no-markers' if attrs['markers'] == 'false'
      words << '--strict' if given.call('strict')
      words << "--comment=#{attrs['comment']}" if attrs['comment']
      start = attrs['snipcut-start'].to_s
      stop = attrs['snipcut-end'].to_s
      answer = Snipcut.cut(words + ['--', path, start, stop])
      failure = answer.error ||
                ("no excerpt between its marker lines of #{start} and #{stop}" if answer.excerpts.empty?)
      if failure
        logger.error message_with_context("snipcut: #{target}: #{failure}", source_location: where)
        return nil
      end
      logger.warn message_with_context("snipcut: #{answer.warning}", source_location: where) if answer.warning
      listings = answer.excerpts.each_with_index.map do |(line, text), i|
        shown = { 'style' => 'source', 'start' => line.to_s }
        shown['language'] = attrs['lang'] if attrs['lang']
        shown['linenums'] = '' unless given.call('nolinenums')
        attrs.each { |key, value| shown[key] = value if i.zero? && key.is_a?(String) && !OWN.include?(key) }
        # As the parser makes a source listing: its style first, then its substitutions, which
        # highlight it.
        listing = Asciidoctor::Block.new(parent, :listing, source: text, attributes: shown)
        listing.style = 'source'
        listing.commit_subs
        listing.title = attrs['title'] if i.zero? && attrs['title']
        listing
      end
      listings.each { |listing| parent << listing }
      nil
    end
  end
end

Asciidoctor::Extensions.register do
  block_macro Snipcut::BlockMacro
end
