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
# snipcut-excerpts cuts, once for every macro of a document; the program is the one that the
# person running Asciidoctor chose, never the document's: the environment variable
# SNIPCUT_EXCERPTS, or snipcut-excerpts on PATH. Load with asciidoctor -r PATH/snipcut.rb.

require 'asciidoctor/extensions'
require 'open3'
require 'timeout'

module Snipcut
  VERSION = '1.2.0'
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

  def self.program
    ENV['SNIPCUT_EXCERPTS'].to_s.empty? ? 'snipcut-excerpts' : ENV['SNIPCUT_EXCERPTS']
  end

  # Runs the program with `arguments` and `input`; answers its output and what it said.
  def self.run(arguments, input = '')
    Timeout.timeout(TIMEOUT_SECONDS) { Open3.capture3(program, *arguments, stdin_data: input) }
  rescue SystemCallError, Timeout::Error => e
    ['', "could not run: #{e.message}"]
  end

  # One cut in a run of its own.
  def self.cut(words)
    output, said = run(['--with-text', *words])
    return Cut.new([], nil, "#{program}: #{said.strip.empty? ? 'no answer' : said.strip}") if output.empty?
    read(output)
  end

  # Many cuts in one run (--batch): the answer of each, by its words; none when the run fails.
  def self.cuts(many)
    requests = many.each_with_index.map do |words, i|
      ["snipcut-excerpts request #{i + 1}", (words.size + 1).to_s, '--with-text', *words, "end #{i + 1}", ''].join("\n")
    end
    output, = run(['--batch'], requests.join)
    answers = {}
    rest = output
    many.each_with_index do |words, i|
      index, found, after = rest.partition("\nend\n")
      break if found.empty?
      lines = index.scan(/^excerpt \d+ \d+ (\d+) [01]$/).map { |last,| last.to_i }.max.to_i
      text = after.lines.first(lines).join
      ready = "snipcut-excerpts ready #{i + 1}\n"
      break unless after[text.size, ready.size] == ready
      answers[words] = read("#{index}\nend\n#{text}")
      rest = after[(text.size + ready.size)..]
    end
    answers
  end

  # The program's words for the macro snipcut::TARGET[ATTRS] of `document`.
  def self.words(document, target, attrs)
    # A switch is a word after the two (snipcut::a.py[A,B,dedent]), a key, or an option.
    given = lambda do |name|
      attrs.key?(name) || attrs.key?("#{name}-option") || attrs.any? { |k, v| k.is_a?(Integer) && k > 2 && v == name }
    end
    words = []
    words += ['--dedent', "--tab-size=#{attrs['tabsize'] || 8}"] if given.call('dedent')
    words << '--no-markers' if attrs['markers'] == 'false'
    words << '--strict' if given.call('strict')
    words << "--comment=#{attrs['comment']}" if attrs['comment']
    path = document.normalize_system_path(target, document.base_dir)
    [words + ['--', path, attrs['snipcut-start'].to_s, attrs['snipcut-end'].to_s], given]
  end

  # Cuts every block macro of the document in one run before it is read, so that a document of
  # many excerpts starts one program; a macro that it did not see (in an include) cuts alone.
  class Preprocessor < Asciidoctor::Extensions::Preprocessor
    MACRO = /\Asnipcut::(\S+?)\[(.*)\]\s*\z/.freeze

    def process(document, reader)
      many = reader.lines.filter_map do |line|
        next unless (found = MACRO.match(line))

        attrs = Asciidoctor::AttributeList.new(found[2]).parse(%w[snipcut-start snipcut-end])
        Snipcut.words(document, found[1], attrs).first
      end.uniq
      document.instance_variable_set(:@snipcut_cuts, many.empty? ? {} : Snipcut.cuts(many))
      reader
    end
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
      words, given = Snipcut.words(doc, target, attrs)
      start = attrs['snipcut-start'].to_s
      stop = attrs['snipcut-end'].to_s
      answer = (doc.instance_variable_get(:@snipcut_cuts) || {})[words] || Snipcut.cut(words)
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
  preprocessor Snipcut::Preprocessor
  block_macro Snipcut::BlockMacro
end
