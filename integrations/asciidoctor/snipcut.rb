# snipcut.rb: an Asciidoctor extension that shows the excerpts snipcut cuts out of a source.
#
#   snipcut::PATH[START,END]
#
# shows every excerpt of PATH between its START and END marker lines as a source listing
# numbered from its source line (linenums, start), both marker lines rewritten to elisions.
# PATH is relative to the document's directory. Asciidoctor's own attributes: lang (the
# listing's language), nolinenums, and the listing's own, such as title, which go to the first
# listing. Every other attribute is offered to snipcut-excerpts, which takes those that are
# snipcut's settings and reads them as written, as every host's are: dedent, tabsize,
# markers=no, strict, comment, firstline, lastline, linerange, numbers (given as a word after
# the two, snipcut::a.py[A,B,dedent], or as an option, a switch is on). Each part of an
# excerpt that the line ranges keep is a listing.
#
# snipcut-excerpts cuts, once for every macro of a document; the program is the one that the
# person running Asciidoctor chose, never the document's: the environment variable
# SNIPCUT_EXCERPTS, or snipcut-excerpts on PATH. Load with asciidoctor -r PATH/snipcut.rb.

require 'asciidoctor/extensions'
require 'json'
require 'open3'

module Snipcut
  VERSION = '1.5.0'
  # Long enough for any source; a program that never answers must not hold the build.
  TIMEOUT_SECONDS = 120
  # The words of a cut that ask for its answer as JSON, with no excerpt an error.
  ANSWER = ['--json', '--require-excerpt'].freeze

  def self.program
    ENV['SNIPCUT_EXCERPTS'].to_s.empty? ? 'snipcut-excerpts' : ENV['SNIPCUT_EXCERPTS']
  end

  # Runs the program with `arguments` and `input`; answers its output and what it said. A
  # program that outlives the bound is killed.
  def self.run(arguments, input = '')
    Open3.popen3(program, *arguments) do |stdin, stdout, stderr, done|
      writer = Thread.new do
        stdin.write(input)
      rescue IOError, SystemCallError
        nil
      ensure
        stdin.close
      end
      output = Thread.new { stdout.read }
      said = Thread.new { stderr.read }
      unless done.join(TIMEOUT_SECONDS)
        Process.kill('KILL', done.pid)
        done.join
        [writer, output, said].each(&:join)
        return ['', "#{program} did not answer within #{TIMEOUT_SECONDS} s and was stopped"]
      end
      writer.join
      [output.value, said.value]
    end
  rescue SystemCallError => e
    ['', "#{program} could not run: #{e.message}"]
  end

  # The program's answer, or its failure as one, from a line of its JSON.
  def self.read(line, said)
    JSON.parse(line.to_s)
  rescue JSON::ParserError
    { 'error' => "#{program} gave no answer: #{said.to_s.strip.empty? ? line.to_s.strip : said.strip}" }
  end

  # One cut in a run of its own.
  def self.cut(words)
    output, said = run(ANSWER + words)
    read(output.lines.first, said)
  end

  # Many cuts in one run (--batch): the answer of each, by its words; none when the run fails.
  def self.cuts(many)
    requests = many.each_with_index.map do |words, i|
      arguments = ANSWER + words
      ["snipcut-excerpts request #{i + 1}", arguments.size.to_s, *arguments, "end #{i + 1}", ''].join("\n")
    end
    output, said = run(['--batch'], requests.join)
    answers = {}
    lines = output.lines
    many.each_with_index do |words, i|
      break unless lines[2 * i + 1] == "snipcut-excerpts ready #{i + 1}\n"

      answers[words] = read(lines[2 * i], said)
    end
    answers
  end

  # The program's words for the macro snipcut::TARGET[ATTRS] of `document`: each attribute
  # offered, for the program to take those that are settings.
  def self.words(document, target, attrs)
    words = []
    attrs.each do |key, value|
      name = key.is_a?(Integer) ? (value if key > 2) : key.to_s.delete_suffix('-option')
      next if name.nil? || OWN.include?(name)

      words += ['--offer', key.is_a?(Integer) || key.to_s.end_with?('-option') ? name : "#{name}=#{value}"]
    end
    words += ['--set', 'numbers=no'] if attrs.key?('nolinenums') || attrs.key?('nolinenums-option')
    path = document.normalize_system_path(target, document.base_dir)
    words + ['--', path, attrs['snipcut-start'].to_s, attrs['snipcut-end'].to_s]
  end

  # The macro's attributes that are Asciidoctor's, or its words, and never settings.
  OWN = %w[snipcut-start snipcut-end lang nolinenums title].freeze

  # Cuts every block macro of the document in one run before it is read, so that a document of
  # many excerpts starts one program; a macro that it did not see (in an include) cuts alone.
  class Preprocessor < Asciidoctor::Extensions::Preprocessor
    MACRO = /\Asnipcut::(\S+?)\[(.*)\]\s*\z/.freeze

    def process(document, reader)
      many = reader.lines.filter_map do |line|
        next unless (found = MACRO.match(line))

        attrs = Asciidoctor::AttributeList.new(found[2]).parse(%w[snipcut-start snipcut-end])
        Snipcut.words(document, found[1], attrs)
      end.uniq
      document.instance_variable_set(:@snipcut_cuts, many.empty? ? {} : Snipcut.cuts(many))
      reader
    end
  end

  # Asciidoctor reads a list item or a delimited block with a reader of its own, and the
  # document's reader is past the whole list or block by then: a macro's line is the mark of
  # the reader that reads it, which the parser passes to no extension, so keep it while it reads.
  module Readers
    def next_block(reader, *rest)
      (Thread.current[:snipcut_readers] ||= []).push(reader)
      super
    ensure
      Thread.current[:snipcut_readers].pop
    end

    # Where the macro being processed stands: the line after its attributes and title.
    def self.macro_line(document)
      reader = (Thread.current[:snipcut_readers] || []).last
      reader ? reader.cursor_at_mark : document.reader.cursor_at_prev_line
    end
  end
  Asciidoctor::Parser.singleton_class.prepend(Readers)

  class BlockMacro < Asciidoctor::Extensions::BlockMacroProcessor
    include Asciidoctor::Logging
    use_dsl
    named :snipcut
    # Not `start`, which a listing takes for its first line number.
    name_positional_attributes 'snipcut-start', 'snipcut-end'

    def process(parent, target, attrs)
      doc = parent.document
      where = Readers.macro_line(doc)
      if attrs['snipcut-end'].nil?
        logger.error message_with_context("snipcut: #{target}: give the start word and the end word, " \
                                          "snipcut::#{target}[START,END]", source_location: where)
        return nil
      end
      words = Snipcut.words(doc, target, attrs)
      answer = (doc.instance_variable_get(:@snipcut_cuts) || {})[words] || Snipcut.cut(words)
      if answer['error']
        logger.error message_with_context("snipcut: #{target}: #{answer['error']}", source_location: where)
        return nil
      end
      answer['warnings'].each { |warning| logger.warn message_with_context("snipcut: #{warning}", source_location: where) }
      # The first listing's own attributes (id, role, ...), but those that were settings.
      theirs = attrs.select { |key, _| key.is_a?(String) && !Snipcut::OWN.include?(key) }
      theirs = theirs.reject { |key, _| (answer['took'] || []).include?(key.delete_suffix('-option')) }
      parts = answer['excerpts'].flat_map { |excerpt| excerpt['parts'] }
      parts.each_with_index do |part, i|
        shown = { 'style' => 'source', 'start' => part['line'].to_s }
        shown['language'] = attrs['lang'] if attrs['lang']
        shown['linenums'] = '' if answer['numbers']
        shown.merge!(theirs) if i.zero?
        # As the parser makes a source listing: its style first, then its substitutions, which
        # highlight it.
        listing = Asciidoctor::Block.new(parent, :listing, source: part['text'].chomp, attributes: shown)
        listing.style = 'source'
        listing.commit_subs
        # As the parser has it of a listing: its callouts for the list after it, and the
        # block's id on the first, for references to it.
        Asciidoctor::Parser.catalog_callouts(listing.source, doc)
        if i.zero?
          listing.title = attrs['title'] if attrs['title']
          if (id = attrs['id'])
            listing.id = id
            doc.register(:refs, [id, listing])
          end
        end
        parent << listing
      end
      nil
    end
  end
end

Asciidoctor::Extensions.register do
  preprocessor Snipcut::Preprocessor
  block_macro Snipcut::BlockMacro
end
