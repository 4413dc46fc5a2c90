-- BEGIN
select 1;
-- END
;; BEGIN
also
;; END
